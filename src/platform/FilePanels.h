#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace vx {

// A panel asking where to save a file.
struct SavePanelRequest {
    QString title;
    QString message;
    QString folder; // where it starts; empty: the panel's own choice
    QString proposedName;
    QString typeName;  // e.g. "QuickTime movie"
    QString extension; // without the dot, e.g. "mov"
    bool operator==(const SavePanelRequest&) const = default;
};

// The presenter's own folders, as the desktop names them.
enum class UserFolder { music, pictures, videos, documents };

// A question with buttons, the first being the default.
struct AlertRequest {
    QString message;
    QString informative;
    QStringList buttons;
    bool operator==(const AlertRequest&) const = default;
};

// The desktop's file panels, questions and file viewer. The panels and questions are modal to the
// presenter but never block the main thread: callers await them.
class FilePanels {
public:
    virtual ~FilePanels() = default;
    // The chosen location, or none when the presenter cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSaveLocation(SavePanelRequest request) = 0;
    // The index of the chosen button, or none when the question was closed without a choice.
    virtual QCoro::Task<std::optional<int>> ask(AlertRequest request) = 0;
    // Shows these files selected in the file viewer.
    virtual void reveal(QStringList files) = 0;
    // The presenter's folder of this kind, or the home folder when there is none.
    virtual QString userFolder(UserFolder kind) const = 0;
};

} // namespace vx
