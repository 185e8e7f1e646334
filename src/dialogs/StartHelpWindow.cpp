#include "dialogs/StartHelpWindow.h"

#include "core/Settings.h"
#include "dialogs/StartHelpWindowNames.h"
#include "store/SettingKeys.h"
#include "widgets/Placement.h"
#include "widgets/TitleArea.h"
#include "widgets/WrappingCheckBox.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <iterator>

namespace lumarick {

namespace {

// Sizes are in twips, 1440 to the inch, and are turned into pixels for this window when they are
// used. At 96 dpi one pixel is 15 twips, so 5292 by 6264 comes to about 353 by 418 pixels, and the
// OK button to about 97 by 25.
constexpr double kWidthTwips = 5292;
constexpr double kHeightTwips = 6264;
constexpr double kOkWidthTwips = 1452;
constexpr double kOkHeightTwips = 372;

// The position of a caption is its page number: HelpLabel::page refers to it, and the constructor
// makes one tab for each entry. Moving a caption or inserting one before others means renumbering
// the rows of kHelpLabels, or texts land under the wrong tab.
const char* const kTabCaptions[] = {"Basics", "Clip", "Pad", "Timer", "ToDo", "Errors"};

// One label of a help page. The rows are constant data that makePage reads whenever it builds a
// page; the strings are literals, so nothing here owns or frees them.
struct HelpLabel {
    // Index into kTabCaptions, from 0. A row whose number has no caption there is skipped by each
    // makePage call, so its text never appears.
    int page;
    // Becomes the label's object name, by which code or a style sheet can find it; it is not shown
    // to the user.
    const char* name;
    // True gives the label the large font of headingFont; false leaves it in the font it inherits.
    bool heading;
    // Read as UTF-8 and shown as plain text, so a line break or markup is not needed: the label
    // wraps the paragraph to the width of the page.
    const char* text;
};

// Each page from top to bottom: its heading, then its paragraphs (a second heading on "Errors").
const HelpLabel kHelpLabels[] = {
    {0, "Label3", true, "Basics"},
    {0, "Label4", false,
     "Lumarick is a valuable program. It not only provides fast access to previous clipboard Entries, but "
     "also contains a lot of other tools. Lumarick will be executed automatically whenever you boot up your "
     "system (of course, you may also turn off this feature)."},
    {0, "Label13", true, "Tools"},
    {0, "Label14", false,
     "\"Clip\" is the Clipboard Management tool mentioned above. It automatically stores up to one hundred "
     "clipboard Entries to registry and keeps them ready when you need them."},
    {0, "Label9", false,
     "\"Pad\" is a list where you have up to one hundred texts you need to type often (passwords, source "
     "code,...) right at your fingertips."},
    {0, "Label25", false,
     "\"Calc\" is a calculator, which saves you the effort of searching for the standard Windows calculator. "
     "It needs no further explanation."},
    {0, "Label11", false,
     "\"Timer\" is a utility which allows you to define a message that pops up on the screen, after a "
     "certain time period or at a certain time."},
    {0, "Label12", false,
     "\"ToDo\" is a ToDo-List which allows you to enter one hundred tasks and mark them \"completed\" when "
     "you have finished."},
    {1, "Label5", true, "Clip"},
    {1, "Label7", false,
     "Clip is a powerful Clipboard Management tool. Whenever a new text is copied to clipboard, Clip "
     "automatically stores it in its list. The size of this list can be adjusted via the \"Settings\" menu. "
     "If the list is already full, the oldest Entry will be deleted automatically."},
    {1, "Label15", false,
     "Because of the enhanced Entry Management, no Entry will ever appear twice. If you copy some text to "
     "clipboard that already is in the list, it will simply be updated. If you notice two texts that look "
     "identical, one will be different somehow - maybe it contains a \"space\" character which the other "
     "text misses."},
    {1, "Label16", false,
     "To copy an Entry to clipboard, just double-click on it. It will move to the top of the list, and you "
     "may paste it instantly whereever you like. Whenever you click on an Entry, its size will be displayed. "
     "You can also click on multiple Entries, to see their combined sizes, or delete them if you don't want "
     "them in the list."},
    {1, "Label17", false,
     "To search for a specific Entry, just click on the list and type the starting character. You will jump "
     "instantly to the next Entry that starts with this character. If it isn't the Entry you searched for, "
     "just repeat until you find it."},
    {2, "Label6", true, "Pad"},
    {2, "Label18", false,
     "Pad is a list of up to one hundred texts which you need to type often. Let's say you have to fill out "
     "online forms very often. So you always want to have your Email address or a password handy, but there "
     "is no way - until now. Just add your Email address or your password to the Pad-List, and it will be "
     "only a mouse-click away."},
    {2, "Label21", false,
     "Much like the Clip-List, you can adjust its maximum size via the \"Settings\" menu. If this list is "
     "full and you try to add another Entry, Lumarick asks you if you would like to delete the oldest Entry. "
     "Also like the Clip-List, you may search for an Entry by its starting character. Use the method "
     "described there."},
    {2, "Label23", false,
     "If you want to copy one of your texts to clipboard, just double-click on it, or simply click on it, "
     "(you may read the whole text now to be sure) and press the \"Insert\" button. Needless to say, just "
     "like the Clip-List the Pad-List always displays the size of any Entry/Entries you click on, you can "
     "delete and even update them now. Just edit an existing Entry and the \"Add\" button turns into an "
     "\"Update\" button."},
    {2, "Label24", false,
     "Note that you can add new Entries easily using the \"Add to Pad\" button at the Clip-List."},
    {3, "Label26", true, "Timer"},
    {3, "Label29", false,
     "Timer can work in one of two modes: the Timer mode and the Watch mode. In the Timer mode, you can set "
     "it to remind you of something, for example after 30 Minutes, with a message you define. In Watch mode, "
     "it also reminds you with a user-defined message, but at a specific time, for example 16:59 and 30 "
     "seconds."},
    {3, "Label30", false,
     "Both Timer and Watch are easily set, just experiment. You will notice that the Message Form has no "
     "\"OK\" button for the first three seconds. This is useful because otherwise one might not notice it "
     "while for example typing a text and hitting the Return key."},
    {3, "Label37", false,
     "You should be careful if you use Timer/Watch while running an old program that requires MS-DOS mode. "
     "At some occasions, these programs weren't able to continue after the Timer/Watch delivered the message "
     "and had to be restartet."},
    {3, "Label38", false,
     "If you activate the Watch mode or click the \"Set Watch to the next full quarter\" button, the "
     "starting value will be the next full quarter of an hour. If you for instance click this button at "
     "11:46 it will be set to 12:00. In the Timer mode, you have the possibility to recall a previous "
     "starting value with the \"Reset Timer to starting value\" button."},
    {4, "Label27", true, "ToDo"},
    {4, "Label31", false,
     "ToDo contains the newest feature of Lumarick: the ToDo-List. Here you may enter anything you have to "
     "do, just type in the text and click the \"Add Entry\" button or simply hit the return key. Just like "
     "the Pad-List, the ToDo-List allows you to edit and update Entries, and it displays their sizes."},
    {4, "Label32", false,
     "The main difference of the ToDo-List is that you can mark every Entry \"completed\" by clicking on the "
     "checkbox next to it, and delete all completed Entries by hitting the \"Refresh\" button."},
    {4, "Label35", false,
     "An option you should check out concerning the ToDo-List is the \"Refresh automatically when exiting "
     "Lumarick\" in the \"Settings\" menu. As you might have already guessed, it deletes all completed "
     "Entries every time you exit Lumarick (which of course also happens when you exit Windows)."},
    {4, "Label36", false,
     "The ToDo-List also supports the search for the first character (take a look at \"Clip\" to see how it "
     "is done). The maximum number of Entries can be adjusted via the \"Settings\" menu. When the ToDo-List "
     "is full, Lumarick asks you if you want to delete the oldest Entry."},
    {5, "Label28", true, "Errors"},
    {5, "Label8", false,
     "Providing the standard of microsoft products, Lumarick has at least the built-in ability to print "
     "error messages on your screen that you can't possibly pronounce, let alone understand. In this case, "
     "please contact the author via Email and send Error number and description."},
    {5, "Label19", false,
     "Oh yes, a word on the 16-KB-warning message. It's nothing to worry about, the only thing it means is "
     "that the current ClipBoard Entry is larger than 16 KB. Because Lumarick is not able to save Entries "
     "that large to registry, all Entries will be truncated to 16 KB when they are stored. Of course, this "
     "doesn't affect the current Clipboard Entry itself."},
    {5, "Label10", false,
     "Sorry for this, but even the best clipboard utilities I found can't save more than these 16 KB per "
     "Entry. The major part is worse..."},
    {5, "Label33", true, "Settings"},
    {5, "Label34", false,
     "If many people use the same computer, Windows allows them to identify themselves whenever they start "
     "the system by entering a name and a password. Lumarick saves different settings and even different "
     "List Entries for each user, so every user can customize Lumarick as he prefers and doesn't need to "
     "fear for his privacy."},
};

// The font of the rows marked as headings. It is made afresh for each of them, which costs little
// for the few headings there are.
QFont headingFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    // Only matters where the named family is not installed: the font matcher then looks for
    // another sans-serif face.
    font.setStyleHint(QFont::SansSerif);
    // The fractional size needs setPointSizeF, as setPointSize takes whole points only.
    font.setPointSizeF(13.8);
    return font;
}

// One help page: its labels stacked in a scroll area, since the longer pages do not fit the tab.
QScrollArea* makePage(int page, const QString& caption, QWidget* parent)
{
    // Created without a parent because the scroll area takes ownership of it further down; the
    // labels in turn belong to this widget, so deleting the page deletes them all.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(8);
    // Goes through the whole table and picks the rows of this page. For page 3 that gives Label26
    // as the heading and then Label29, 30, 37 and 38, so the order of the rows in the table is the
    // order on the screen.
    for (const HelpLabel& help : kHelpLabels) {
        if (help.page != page)
            continue;
        auto* label = new QLabel(QString::fromUtf8(help.text), content);
        label->setObjectName(QLatin1String(help.name));
        // Without a fixed format QLabel guesses from the text whether it is rich text; plain text
        // keeps quotes, slashes and the like exactly as typed in the table.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (help.heading)
            label->setFont(headingFont());
        column->addWidget(label);
    }
    // Takes up the height left over on a short page. Without it the layout would spread that
    // height among the labels and pull the paragraphs apart.
    column->addStretch(1);

    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the viewport, which is what makes the labels wrap
    // there. Otherwise the content would keep its own width, and with the horizontal bar switched
    // off the part beyond the edge could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hands the content over to the scroll area. The layout is already filled at this point, so
    // the scroll area can work with its real size.
    scroll->setWidget(content);
    scroll->setAccessibleName(caption); // it takes the focus to scroll, so it needs a name
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which switches the content's background filling on. With both
    // the viewport and the content unfilled, the background of the tab shows through.
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace

StartHelpWindow::StartHelpWindow(Settings& settings, WindowOps& windows, QWidget* parent)
    : SecondaryWindow(settings, windows, parent)
{
    setObjectName(QLatin1String(names::startHelp::kWindow));
    setWindowTitle(QStringLiteral("General Starting Information on Lumarick"));
    setFixedSizeTwips(this, kWidthTwips, kHeightTwips);

    const TitleArea title = makeTitleArea(windows, this);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QLatin1String(names::startHelp::kPages));
    tabs_->setUsesScrollButtons(false);
    for (int page = 0; page < static_cast<int>(std::size(kTabCaptions)); ++page) {
        const QString caption = QString::fromLatin1(kTabCaptions[page]);
        tabs_->addTab(makePage(page, caption, tabs_), caption);
    }

    showAtStart_ = new WrappingCheckBox(
        QStringLiteral(
            "Display this StartHelp form at every startup (you may also call it later using the menu)"),
        this);
    showAtStart_->setObjectName(QLatin1String(names::startHelp::kShowAtStartBox));
    showAtStart_->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QLatin1String(names::startHelp::kOkButton));
    ok->setToolTip(QStringLiteral("Click here to close the General Starting Information Form"));
    ok->setMinimumSize(pixelSizeFromTwips(this, kOkWidthTwips, kOkHeightTwips));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        storeChoice();
        close();
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(showAtStart_, 1);
    bottom->addWidget(ok, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(title.widget);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);

    setTabOrder(tabs_, showAtStart_);
    setTabOrder(showAtStart_, ok);
}

void StartHelpWindow::onLoad()
{
    SecondaryWindow::onLoad();
    showAtStart_->setChecked(settings().showStartHelp());
    tabs_->setCurrentIndex(0);
}

void StartHelpWindow::storeChoice()
{
    // A failed write is not reported: the window closes all the same.
    settings().writeShowStartHelp(showAtStart_->isChecked());
}

void StartHelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape confirms the box just as OK does rather than dropping the change. With a modifier
    // held, as in Shift+Escape, the key goes to the base class like the others.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        storeChoice();
        close();
        // The key has been dealt with, and the base class must not act on it again for a window
        // that is already closing.
        return;
    }
    SecondaryWindow::keyPressEvent(event);
}

void StartHelpWindow::closeEvent(QCloseEvent* event)
{
    // OK, Escape and the user's close through the window manager confirm the box as it stands.
    // The program closing the window as it ends is no choice of the user's: the box is not stored
    // then. A window never shown has nothing to confirm.
    if (event->spontaneous() && isVisible())
        storeChoice();
    // Runs in either case, so the base class handles the close whether or not the choice was
    // stored.
    SecondaryWindow::closeEvent(event);
}

} // namespace lumarick
