#pragma once

// Names the application and loads Qt's own Polish translation, so that
// standard buttons and dialogs read Polish.
void ConfigureApplication();

// Creates the four windows in start-up order, hidden. Returns false when a
// window could not be created; the error has then been shown.
bool CreateWindows();

// Destroys the windows again.
void DestroyWindows();
