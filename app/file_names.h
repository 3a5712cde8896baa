#pragma once

#include <QString>
#include <string>

// File names are bytes to the kernel and text to the operator; Qt's file name
// codec (the locale's) converts between them, so a name that is not valid in
// that encoding still reaches the same file.
std::string FileNameBytes(const QString& name);
QString ShownFileName(const std::string& bytes);
