#pragma once

#include <QWidget>
#include <functional>

class QFrame;
class QLabel;

namespace lumarick {

// A tab's length line: a small label between two short vertical lines, showing "L: " and a
// character count or a status word. The three are shown and hidden together, and the label's
// tooltip is rebuilt from the caption whenever the caption changes.
class LengthLine : public QWidget {
    Q_OBJECT
public:
    // tooltip: the tooltip for a caption; initialTooltip stands until the caption first changes.
    LengthLine(const char* labelName, const char* leftLineName, const char* rightLineName,
               std::function<QString(const QString& caption)> tooltip,
               const QString& initialTooltip = QString(), QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const;
    void setTooltip(const QString& text);
    QString tooltip() const;

    // Shows or hides the label with its lines.
    void showLine();
    void hideLine();
    bool isShown() const;

    QLabel* label() const { return label_; }

private:
    QLabel* label_;
    QFrame* left_;
    QFrame* right_;
    std::function<QString(const QString&)> tooltip_;
};

} // namespace lumarick
