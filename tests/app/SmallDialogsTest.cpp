/*
 * Tests the small dialogs: the price editor, the about box, the proxy dialog, the help window and
 * the large preview. It checks captions, sizes, input filtering, what each dialog applies or
 * stores after OK or Cancel, and accessible names. Tests that touch settings run inside
 * ScopedConfigDir, so WriteSetting and ReadSetting use a temporary config folder. Nested modal
 * dialogs are answered by zero-delay single-shot timers. These fire only once the dialog's own
 * event loop runs, because the click that opens a dialog does not return until it closes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fstream>

#include "AppTestSupport.h"
#include "app/AboutDialog.h"
#include "app/BigPreview.h"
#include "app/HelpDialog.h"
#include "app/PriceEditor.h"
#include "app/ProxyDialog.h"
#include "app/UiSupport.h"
#include "net/NetModule.h"
#include "platform/Settings.h"

namespace ardelio {
namespace {

// Closes the next message box that comes up, once the event loop runs.
void CloseNextMessageBox() {
    // A zero delay defers the search until the message box's modal loop is running; every visible
    // box found then is accepted.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->accept();
    });
}

TEST(PriceEditor, TakesDigitsAndBackspaceOnly) {
    TForm1 editor;
    EXPECT_EQ(editor.Field()->text(), "0");
    // The field starts at "0", so it is cleared first to keep typed digits from being appended to
    // it.
    editor.Field()->clear();
    QTest::keyClicks(editor.Field(), "12a");
    EXPECT_EQ(editor.Field()->text(), "12");
    // Dots, commas and minus signs are dropped too. setText is not filtered, which the next test
    // uses to enter a comma.
    QTest::keyClicks(editor.Field(), ".,-5");
    EXPECT_EQ(editor.Field()->text(), "125");
    QTest::keyClick(editor.Field(), Qt::Key_Backspace);
    EXPECT_EQ(editor.Field()->text(), "12");
}

TEST(PriceEditor, AppliesOnlyAPriceAboveZeroAfterOk) {
    struct Case {
        QString text;
        bool ok;
        std::optional<double> applied;
    };
    // An empty field or 0 applies nothing, and "12,5" is read with the comma as decimal separator.
    // Cancel applies nothing even for a valid price.
    const Case cases[] = {
        {"", true, std::nullopt}, {"0", true, std::nullopt},   {"12", true, 12.0},
        {"12,5", true, 12.5},     {"12", false, std::nullopt},
    };
    for (const Case& c : cases) {
        TForm1 editor;
        editor.show();
        editor.Field()->setText(c.text);
        QTest::mouseClick(c.ok ? editor.OkButton() : editor.CancelButton(), Qt::LeftButton);
        EXPECT_EQ(editor.Cancelled(), !c.ok) << c.text.toStdString();
        EXPECT_EQ(editor.PriceToApply(), c.applied) << c.text.toStdString();
    }
}

// SetPrice shows two decimals and sets the up-down to the integer part, 35. Each step moves by 10
// and writes the integer: from 45, six downs give 35, 25, 15, 5, 0 and stay at 0. From 9995, one
// up stops at 10000.
TEST(PriceEditor, TheUpDownStepsByTenWithinItsRange) {
    TForm1 editor;
    editor.SetPrice(35.5);
    EXPECT_EQ(editor.Field()->text(), "35.50");
    EXPECT_EQ(editor.UpDownPosition(), 35);
    editor.UpButton()->click();
    EXPECT_EQ(editor.Field()->text(), "45");
    for (int i = 0; i < 6; ++i)
        editor.DownButton()->click();
    EXPECT_EQ(editor.Field()->text(), "0");
    editor.SetPrice(9995);
    editor.UpButton()->click();
    EXPECT_EQ(editor.Field()->text(), "10000");
}

TEST(AboutBox, ShowsTheLinkOnlyForAWebPageInTheSettings) {
    // A fresh config folder has no web page set, so the link starts hidden.
    test::ScopedConfigDir config;
    {
        TAboutForm1 about;
        EXPECT_EQ(about.windowTitle(), UiText(70));
        EXPECT_EQ(about.size(), QSize(353, 286));
        EXPECT_TRUE(about.Link()->isHidden());
        // The grey label stands whether or not a page is set.
        const auto* see = about.findChild<QLabel*>("seeAlso");
        ASSERT_NE(see, nullptr);
        EXPECT_FALSE(see->isHidden());
        EXPECT_EQ(see->text(), UiText(95));
    }
    // Only the http and https values show a link; the file, javascript and plain-text values keep
    // it hidden.
    const struct {
        const char* value;
        bool shown;
    } cases[] = {{"https://example.com/programy", true},
                 {"http://example.com", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"not a link", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteSetting("links", "web", c.value));
        TAboutForm1 about;
        EXPECT_EQ(!about.Link()->isHidden(), c.shown) << c.value;
        if (c.shown) {
            EXPECT_TRUE(about.Link()->text().contains(c.value)) << c.value;
        }
    }
}

// The About box's proxy button opens the installed proxy dialog modally. The timer fills in the
// server and types "31x28", which the port filter turns into 3128. It arms CloseNextMessageBox
// before OK, so any message box that OK raises gets accepted. The settings and the network module
// must then both hold the new proxy.
TEST(AboutBox, TheProxyButtonWritesTheProxyAndTheModuleReloadsIt) {
    test::ScopedConfigDir config;
    TNetModule& module = CreateNetModule();
    TForm1 owner;  // any window to centre on
    InstallProxyDialog(&owner);
    TAboutForm1 about;
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TProxyServerForm1*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            dialog->ServerEdit()->setText("proxy.example.com");
            dialog->PortEdit()->clear();
            QTest::keyClicks(dialog->PortEdit(), "31x28");
            CloseNextMessageBox();
            dialog->OkButton()->click();
        }
    });
    about.ProxyButton()->click();
    EXPECT_EQ(ReadSetting(kProxySettingsKey, "server", ""), "proxy.example.com");
    EXPECT_EQ(ReadSetting(kProxySettingsKey, "port", ""), "3128");
    EXPECT_EQ(module.ProxyServer(), "proxy.example.com");
    EXPECT_EQ(module.ProxyPort(), 3128);
    // Uninstalls the proxy dialog and destroys the module so later tests start without them.
    SetProxyDialog({});
    DestroyNetModule();
}

TEST(ProxyDialog, ShowsTheStoredProxyAndCancelChangesNothing) {
    test::ScopedConfigDir config;
    TProxyServerForm1 dialog;
    EXPECT_EQ(dialog.windowTitle(), UiText(87));
    EXPECT_EQ(dialog.size(), QSize(292, 199));
    EXPECT_TRUE(dialog.ServerEdit()->text().isEmpty());
    // Prepare fills both fields from the stored proxy; Ask runs the dialog and yields nullopt when
    // it is cancelled.
    dialog.Prepare({"cache.example.org", 8080}, true);
    EXPECT_EQ(dialog.ServerEdit()->text(), "cache.example.org");
    EXPECT_EQ(dialog.PortEdit()->text(), "8080");
    // The dialog is the timer's context object; the click lands once Ask's modal loop is running.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.CancelButton()->click(); });
    EXPECT_FALSE(dialog.Ask({"cache.example.org", 8080}, true).has_value());
}

TEST(HelpWindow, HasItsCaptionAndSize) {
    TForm6 help;
    EXPECT_EQ(help.windowTitle(), UiText(41));
    EXPECT_EQ(help.size(), QSize(241, 273));
    bool headingFound = false;
    for (const QLabel* label : help.findChildren<QLabel*>())
        headingFound = headingFound || label->text() == UiText(59);
    EXPECT_TRUE(headingFound);
}

TEST(LargePreview, IsAsLargeAsThePictureAndTheCallersPanels) {
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    TBigPrevForm1 preview("Szafka", picture, 50);
    EXPECT_EQ(preview.windowTitle(), "Szafka");
    // The third argument adds to the height: a 300×200 picture with 50 gives a 300×282 window.
    EXPECT_EQ(preview.size(), QSize(300, 282));
    // The picture is stretched over the whole area above the button bar.
    preview.show();
    QApplication::processEvents();
    // The pixmap is scaled to the label's size rather than kept at 300×200.
    EXPECT_EQ(preview.Image()->pixmap().size(), preview.Image()->size());
    EXPECT_EQ(preview.Image()->width(), 300);
}

TEST(SmallDialogs, EveryControlHasAnAccessibleName) {
    test::ScopedConfigDir config;
    // The web page is set so that the About box shows its link as well.
    ASSERT_TRUE(WriteSetting("links", "web", "https://example.com"));
    TAboutForm1 about;
    TForm1 price;
    TProxyServerForm1 proxy;
    TBigPrevForm1 preview("x", QImage(10, 10, QImage::Format_RGB32), 0);
    for (QWidget* dialog : std::initializer_list<QWidget*>{&about, &price, &proxy, &preview})
        for (QWidget* control : ActionableControls(dialog))
            EXPECT_FALSE(control->accessibleName().isEmpty())
                << dialog->objectName().toStdString() << " " << control->objectName().toStdString();
}

}  // namespace
}  // namespace ardelio
