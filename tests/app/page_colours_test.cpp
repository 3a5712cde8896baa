#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <vector>

#include "app_fixture.h"
#include "readable_colour.h"

namespace {

// Figures a reader can check by hand.
TEST(ContrastRatio, MeasuresAsWcagDoes) {
    struct Case {
        QColor first;
        QColor second;
        double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {QColor(0x1e, 0x1e, 0x1e), Qt::black, 1.26},
        {QColor(0x80, 0x40, 0x20), QColor(0x80, 0x40, 0x20), 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.first, c.second), c.ratio, 0.01)
            << c.first.name().toStdString() << " on " << c.second.name().toStdString();
    }
}

TEST(ReadableOn, ChangesOnlyWhatFallsShortAndOnlyAsFarAsNeeded) {
    const QColor black(Qt::black);
    const QColor darkBase(0x1e, 0x1e, 0x1e);
    // Enough already: kept as it is.
    EXPECT_EQ(ReadableOn(Qt::white, black, Qt::gray), black);
    // Toward the palette's own light text: just past 3:1, not all the way.
    const QColor line = ReadableOn(darkBase, black, QColor(0xf0, 0xf0, 0xf0));
    EXPECT_GE(ContrastRatio(line, darkBase), kMarkContrast);
    EXPECT_LT(ContrastRatio(line, darkBase), 3.5);
    // A palette whose text itself falls short: on toward white.
    const QColor grey(0x77, 0x77, 0x77);
    EXPECT_GE(
        ContrastRatio(ReadableOn(grey, QColor(0x66, 0x66, 0x66), QColor(0x55, 0x55, 0x55)), grey),
        kMarkContrast);
}

// How a scheme reaches the program.
enum class Given {
    AtStart,
    // Once the window is up, as a desktop switching schemes does.
    WhileRunning,
    // Once the window is up, and then set on every widget in turn, over the
    // widget's own colours, as qt6ct does when its scheme changes.
    OnEveryWidget,
};

// A desktop colour scheme: the roles the main window's page draws with.
struct Scheme {
    const char* name;
    QColor window;
    QColor windowText;
    QColor base;
    QColor text;
    Given given;
};

QPalette PaletteOf(const Scheme& scheme) {
    QPalette palette = QApplication::palette();
    if (!scheme.window.isValid()) return palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, scheme.window);
        palette.setColor(group, QPalette::WindowText, scheme.windowText);
        palette.setColor(group, QPalette::Base, scheme.base);
        palette.setColor(group, QPalette::Text, scheme.text);
        palette.setColor(group, QPalette::Button, scheme.window);
        palette.setColor(group, QPalette::ButtonText, scheme.windowText);
    }
    return palette;
}

const char* Suffix(Given given) {
    switch (given) {
        case Given::AtStart:
            return "";
        case Given::WhileRunning:
            return "SwitchedTo";
        case Given::OnEveryWidget:
            return "SetOnEveryWidget";
    }
    return "";
}

void PrintTo(const Scheme& scheme, std::ostream* out) {
    *out << scheme.name << Suffix(scheme.given);
}

class PageColours : public AppFixture, public ::testing::WithParamInterface<Scheme> {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        const Given given = GetParam().given;
        if (given == Given::AtStart) QApplication::setPalette(PaletteOf(GetParam()));
        AppFixture::SetUp();
        if (given != Given::AtStart) QApplication::setPalette(PaletteOf(GetParam()));
        if (given == Given::OnEveryWidget) {
            // The window's own widgets only: others outlive the test.
            Window()->setPalette(PaletteOf(GetParam()));
            for (QWidget* widget : Window()->findChildren<QWidget*>()) {
                widget->setPalette(PaletteOf(GetParam()));
            }
        }
        QApplication::processEvents();
        image_ = Window()->grab().toImage();
    }
    void TearDown() override {
        AppFixture::TearDown();
        QApplication::setPalette(saved_);
    }

    // The colour drawn at a point given in the part's own coordinates; it
    // may lie outside the part, beside it.
    QColor Pixel(const QWidget* part, QPoint local) const {
        const QPoint inWindow = part->mapTo(Window(), local);
        const qreal ratio = image_.devicePixelRatio();
        return image_.pixelColor(QPoint(int(inWindow.x() * ratio), int(inWindow.y() * ratio)));
    }

    // Of the pixels the part covers, the one that stands out most from `background`.
    QColor MostVisible(const QWidget* part, const QColor& background) const {
        QColor best = background;
        for (int y = 0; y < part->height(); ++y) {
            for (int x = 0; x < part->width(); ++x) {
                const QColor pixel = Pixel(part, QPoint(x, y));
                if (ContrastRatio(pixel, background) > ContrastRatio(best, background)) {
                    best = pixel;
                }
            }
        }
        return best;
    }

    QImage image_;

private:
    QPalette saved_;
};

TEST_P(PageColours, GuideLinesAndRulerStandOutFromWhatLiesBehind) {
    const auto* left = Part<QFrame>("leftEdge");
    const auto* right = Part<QFrame>("rightEdge");
    const auto* ruler = Part<QLabel>("ruler");
    ASSERT_TRUE(left && right && ruler);
    // Half-way down each line, and three pixels beside it: the page area
    // left of the left line, the editing area right of the right one.
    const int middle = left->height() / 2;
    const QColor leftLine = Pixel(left, QPoint(0, middle));
    const QColor pageBehind = Pixel(left, QPoint(-3, middle));
    const QColor rightLine = Pixel(right, QPoint(0, middle));
    const QColor textBehind = Pixel(right, QPoint(3, middle));
    EXPECT_GE(ContrastRatio(leftLine, pageBehind), kMarkContrast)
        << leftLine.name().toStdString() << " on " << pageBehind.name().toStdString();
    EXPECT_GE(ContrastRatio(rightLine, textBehind), kMarkContrast)
        << rightLine.name().toStdString() << " on " << textBehind.name().toStdString();

    const QColor rulerBehind = Pixel(ruler, QPoint(1, 1));
    const QColor marks = MostVisible(ruler, rulerBehind);
    EXPECT_GE(ContrastRatio(marks, rulerBehind), kMarkContrast)
        << marks.name().toStdString() << " on " << rulerBehind.name().toStdString();
}

TEST_P(PageColours, DesignedColoursStay) {
    const QColor white(Qt::white);
    // The page area, the strip above it and the ruler are white; the left
    // guide line lies on white and stays black.
    EXPECT_EQ(Pixel(Part<QFrame>("pageArea"), QPoint(3, 3)), white);
    EXPECT_EQ(Pixel(Part<QLabel>("toolStrip"), QPoint(300, 12)), white);
    EXPECT_EQ(Pixel(Part<QLabel>("ruler"), QPoint(1, 1)), white);
    const auto* left = Part<QFrame>("leftEdge");
    EXPECT_EQ(Pixel(left, QPoint(0, left->height() / 2)), QColor(Qt::black));
    // The page caption: red letters on white.
    const auto* caption = Part<QLabel>("pageCaption");
    EXPECT_EQ(Pixel(caption, QPoint(caption->width() - 2, 1)), white);
    EXPECT_EQ(MostVisible(caption, white), QColor(Qt::red));
}

// Under the light scheme the program looks as it always has: black lines,
// ruler marks in the scheme's own text colour.
TEST(PageColoursLight, AsDesigned) {
    const QPalette palette = QApplication::palette();
    ASSERT_GE(ContrastRatio(palette.color(QPalette::Base), Qt::black), 15.0)
        << "the default scheme of the test run is expected to be light";
    FakeDialogs dialogs;
    std::unique_ptr<MainWindow> window = CreateMainWindow();
    const auto* right = PartOf<QFrame>(window.get(), "rightEdge");
    const auto* ruler = PartOf<QLabel>(window.get(), "ruler");
    ASSERT_TRUE(right && ruler);
    EXPECT_EQ(right->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(ruler->palette().color(QPalette::WindowText), palette.color(QPalette::WindowText));
}

const Scheme kSchemes[] = {
    // The test run's own light scheme, unchanged.
    {"Light", QColor(), QColor(), QColor(), QColor(), Given::AtStart},
    // Dark schemes as desktops ship them.
    {"DarkGrey", QColor(0x32, 0x32, 0x32), QColor(0xf0, 0xf0, 0xf0), QColor(0x1e, 0x1e, 0x1e),
     QColor(0xf0, 0xf0, 0xf0), Given::AtStart},
    {"DarkBlueGrey", QColor(0x31, 0x36, 0x3b), QColor(0xd0, 0xd0, 0xd0), QColor(0x23, 0x26, 0x29),
     QColor(0xfc, 0xfc, 0xfc), Given::WhileRunning},
    {"DarkGrey", QColor(0x32, 0x32, 0x32), QColor(0xf0, 0xf0, 0xf0), QColor(0x1e, 0x1e, 0x1e),
     QColor(0xf0, 0xf0, 0xf0), Given::WhileRunning},
    {"DarkGrey", QColor(0x32, 0x32, 0x32), QColor(0xf0, 0xf0, 0xf0), QColor(0x1e, 0x1e, 0x1e),
     QColor(0xf0, 0xf0, 0xf0), Given::OnEveryWidget},
    // A scheme whose own text colour is weak against its base: the lines
    // must look past it.
    {"MidGrey", QColor(0x80, 0x80, 0x80), QColor(0xa0, 0xa0, 0xa0), QColor(0x77, 0x77, 0x77),
     QColor(0x55, 0x55, 0x55), Given::AtStart},
};

INSTANTIATE_TEST_SUITE_P(Schemes, PageColours, ::testing::ValuesIn(kSchemes),
                         [](const ::testing::TestParamInfo<Scheme>& info) {
                             return std::string(info.param.name) + Suffix(info.param.given);
                         });

}  // namespace
