/*
 * Builds the tabs' buttons and separator lines with name, texts and picture set; the given parent
 * owns them, so the caller only has to lay them out.
 */
#include "widgets/TabControls.h"

#include "widgets/PictureButton.h"

#include <QFrame>
#include <QPushButton>
#include <QToolButton>

namespace lumarick {

QPushButton* makeToolButton(const char* name, const QString& caption, const QString& tooltip,
                            Artwork::Tool picture, QWidget* parent)
{
    auto* b = new QPushButton(Artwork::toolIcon(picture), caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tooltip);
    // Qt makes push buttons in a dialog auto-default, which would let them answer Return.
    b->setAutoDefault(false);
    return b;
}

QToolButton* makePictureButton(const char* name, const QString& caption, const QString& tooltip,
                               Artwork::Tool picture, QWidget* parent)
{
    auto* b = new PictureButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(Artwork::toolIcon(picture));
    b->setText(caption);
    b->setToolTip(tooltip);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A tool button takes focus by Tab alone unless told otherwise.
    b->setFocusPolicy(Qt::StrongFocus);
    // Buttons in a row share its width, while their height stays fixed.
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

QFrame* makeSeparatorLine(const char* name, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace lumarick
