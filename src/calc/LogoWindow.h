#pragma once

#include "calc/IntervalTimer.h"
#include "widgets/SecondaryWindow.h"

#include <QPoint>
#include <QPointer>

class QCloseEvent;
class QKeyEvent;
class QMoveEvent;

namespace lumarick {

class ClickableLabel;

// The logo window: opened from the information window's program icon and laid exactly
// over it, it unlocks the calculator's number-base converter ("DHO") and plays a short text
// animation announcing it; a different one when the converter was unlocked before. A click on the
// picture or a label closes it (as do Enter and Space); it cannot be moved.
class LogoWindow : public SecondaryWindow {
    Q_OBJECT
public:
    // `over` is the window to cover (the information window); `timers` Manual lets a test step the
    // animations with IntervalTimer::fire().
    LogoWindow(Settings& settings, WindowOps& windows, QWidget* over,
               IntervalTimer::Mode timers = IntervalTimer::Mode::Running, QWidget* parent = nullptr);

    // The animations of a first discovery and of one made before.
    IntervalTimer* firstDiscoveryTimer() const { return firstDiscoveryTimer_; }
    IntervalTimer* rediscoveryTimer() const { return rediscoveryTimer_; }

protected:
    void onLoad() override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Which of the announcement's three looks it shows; they follow each other in a cycle.
    enum class Look { Plain, Blue, Red };

    void stepFirstDiscovery();
    void stepRediscovery();
    void setLook(Look look);

    QPointer<QWidget> over_;
    IntervalTimer* firstDiscoveryTimer_;
    IntervalTimer* rediscoveryTimer_;
    ClickableLabel* picture_ = nullptr;      // Image1
    ClickableLabel* easter_ = nullptr;       // Label2
    ClickableLabel* egg_ = nullptr;          // Label3
    ClickableLabel* announcement_ = nullptr; // Label1
    Look look_ = Look::Plain;

    bool pinned_ = false;
    QPoint pinnedAt_;
    int repins_ = 0;
};

} // namespace lumarick
