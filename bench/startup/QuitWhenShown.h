#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

// Once the window is exposed and the paint that follows has run, prints the monotonic clock in
// nanoseconds on stdout and ends the event loop; what the program does on its way out is not
// part of its start-up.
inline void QuitWhenShown(QWidget& widget) {
    struct Filter : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Expose && !armed) {
                armed = true;
                // Queued, so the expose's own painting comes first.
                QTimer::singleShot(0, qApp, [] {
                    timespec now{};
                    clock_gettime(CLOCK_MONOTONIC, &now);
                    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            }
            return false;
        }
        bool armed = false;
    };
    widget.winId();
    auto* filter = new Filter;
    filter->setParent(widget.windowHandle());
    widget.windowHandle()->installEventFilter(filter);
}
