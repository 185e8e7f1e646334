#include "dialogs/AboutWindow.h"

#include "dialogs/AboutWindowNames.h"
#include "widgets/Artwork.h"
#include "widgets/Fonts.h"
#include "widgets/InfoWindowSize.h"
#include "widgets/Placement.h"
#include "widgets/WindowOps.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace lumarick {

namespace {

constexpr double kIconTwips = 432;
constexpr double kOkWidthTwips = 1212;
constexpr double kOkHeightTwips = 372;

const char* const kProductName = "Lumarick";
const char* const kWebAddress = "www.quorvel.example";

// An engraved separator; the sunken line draws the grey and the white stroke in one.
QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(names::about::kSeparator));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    // By default QLabel decides for itself whether a text is markup; plain text shows each one
    // exactly as written.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

AboutWindow::AboutWindow(Settings& settings, WindowOps& windows, QWidget* parent)
    : SecondaryWindow(settings, windows, parent)
{
    setObjectName(QLatin1String(names::about::kWindow));
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    setFixedSizeTwips(this, kInfoWindowWidthTwips, kInfoWindowHeightTwips);

    const QSize iconSize = pixelSizeFromTwips(this, kIconTwips, kIconTwips);
    auto* programIcon = new QToolButton(this);
    programIcon->setObjectName(QLatin1String(names::about::kProgramIcon));
    programIcon->setAutoRaise(true);
    programIcon->setIcon(QIcon(Artwork::programPixmap(iconSize.width())));
    programIcon->setIconSize(iconSize);
    programIcon->setAccessibleName(QStringLiteral("Program icon"));
    connect(programIcon, &QToolButton::clicked, this, [this] { this->windows().openLogoWindow(this); });

    QLabel* productName = label(names::about::kTitleLabel, QString::fromLatin1(kProductName), this);
    QFont titleFont(QStringLiteral("Times New Roman"));
    titleFont.setStyleHint(QFont::Serif);
    titleFont.setPointSizeF(28.2);
    titleFont.setBold(true);
    productName->setFont(titleFont);
    productName->setAlignment(Qt::AlignCenter);

    QLabel* version = label(names::about::kVersionLabel, QStringLiteral("Version 3.2"), this);
    version->setFont(sansFont(12));
    version->setAlignment(Qt::AlignCenter);

    QLabel* note =
        label(names::about::kNoteLabel,
              QStringLiteral("Lumarick was designed and developed by Quorvel. Questions, suggestions "
                             "or just a hello are always welcome: use the button marked \"Contact\" "
                             "on our web site %1. Please look there for updates and new products, "
                             "too.")
                  .arg(QLatin1String(kWebAddress)),
              this);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QLatin1String(names::about::kOkButton));
    ok->setToolTip(QStringLiteral("Click here to close the Information Form"));
    ok->setMinimumSize(pixelSizeFromTwips(this, kOkWidthTwips, kOkHeightTwips));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);

    QLabel* address = label(names::about::kAddressLabel, QString::fromLatin1(kWebAddress), this);
    address->setFont(sansFont(13.8));
    address->setAlignment(Qt::AlignCenter);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(9, 9, 9, 6);
    grid->setVerticalSpacing(4);
    grid->addWidget(programIcon, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(productName, 0, 1);
    grid->addWidget(version, 1, 1);
    grid->addWidget(note, 2, 1);
    grid->setRowStretch(2, 1);
    grid->addWidget(separator(this), 3, 0, 1, 2);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ok);
    grid->addLayout(buttonRow, 4, 0, 1, 2);
    grid->addWidget(separator(this), 5, 0, 1, 2);
    grid->addWidget(address, 6, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    setTabOrder(programIcon, ok);
    ok->setFocus();
}

void AboutWindow::onLoad()
{
    // The caption is the application title plus " - Info", whatever the window carried before.
    setWindowTitle(QString::fromLatin1(kProductName) + QStringLiteral(" - Info"));
    SecondaryWindow::onLoad();
}

void AboutWindow::keyPressEvent(QKeyEvent* event)
{
    // A plain QDialog rejects on Escape without a close event; closing keeps the unload rule in
    // step with the moment the window disappears.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Only the bare key is caught; Escape with a modifier such as Shift goes on to the base
        // class.
        close();
        return;
    }
    SecondaryWindow::keyPressEvent(event);
}

} // namespace lumarick
