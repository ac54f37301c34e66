#pragma once
#include "platform/WindowSharing.h"

#include <QObject>
#include <memory>

namespace vx {

namespace x11 {
template <class Worker> class X11Thread;
}

// Holds the shared window's pixels with an automatic redirection of our own, and writes its aspect
// into the size hints the window manager reads. Main thread, with a QGuiApplication.
class X11WindowSharing final : public WindowSharing {
public:
    X11WindowSharing();
    ~X11WindowSharing() override;
    void keepPixels(WId window) override;
    void keepAspect(WId window, QSizeF aspect) override;

private:
    struct Hinting;
    class Redirector;
    void finishHinting();
    std::unique_ptr<x11::X11Thread<Redirector>> redirects_; // its connection: the redirection lasts as long
    std::unique_ptr<Hinting> hinting_;                      // an aspect waiting for the hints it goes into
    QObject context_;                                       // ends the polls with this object
};

} // namespace vx
