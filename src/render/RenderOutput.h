#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

namespace vx {

// Where a render mode's picture goes: standard output, or a fixed file name in a folder of the
// user's temporary folder that only this user can enter.
struct RenderOutput {
    bool toStdout = false;
    QString fileName;
    // The folder's root; the system's temporary folder when empty (tests point it elsewhere).
    QString root;
};

// Writes the picture as PNG. Prints the written path on standard output; any failure goes to
// standard error. Returns the process's exit status.
int writeRender(const QImage& image, const RenderOutput& output);

// The user's private render folder under `root`, made when missing. Empty, with `error` set, when
// it is not a folder of this user's alone.
QString privateRenderFolder(const QString& root, QString* error);

void printRenderError(const QString& message);

// Writes `data` to standard output and flushes it; false, with the reason on standard error, when
// not all of it went out.
bool writeStdout(const QByteArray& data);

} // namespace vx
