#pragma once
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace vx {

// What the presenter-notes window shows: one scene's name and notes. Each setter announces a
// real change only.
class NotesState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The scene whose notes are shown; none before the first one, and once it is gone.
    const std::optional<QUuid>& sceneID() const { return sceneID_; }
    const QString& sceneName() const { return sceneName_; }
    // The notes being shown and edited.
    const QString& text() const { return text_; }
    // The scene shown was deleted or replaced by another profile's scenes: what the window still
    // shows can no longer be saved anywhere.
    bool sceneGone() const { return sceneGone_; }

    void setSceneID(const std::optional<QUuid>& id);
    void setSceneName(const QString& name);
    void setText(const QString& text);
    void setSceneGone(bool gone);

Q_SIGNALS:
    void sceneIDChanged();
    void sceneNameChanged();
    void textChanged();
    void sceneGoneChanged();

private:
    std::optional<QUuid> sceneID_;
    QString sceneName_;
    QString text_;
    bool sceneGone_ = false;
};

} // namespace vx
