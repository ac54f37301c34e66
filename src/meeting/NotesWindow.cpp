#include "meeting/NotesWindow.h"

#include "meeting/NotesView.h"
#include "base/Defaults.h"
#include "platform/OverlaySupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace vx {

namespace {

// A floating utility window that reports its moves and resizes. Closing it only hides it.
class NotesPanel : public QWidget {
public:
    NotesPanel()
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {}
    std::function<void()> onFrameChange;

protected:
    void moveEvent(QMoveEvent*) override { frameChanged(); }
    void resizeEvent(QResizeEvent*) override { frameChanged(); }

private:
    void frameChanged() {
        if (onFrameChange) onFrameChange();
    }
};

} // namespace

NotesWindow::NotesWindow(std::shared_ptr<Defaults> defaults, std::shared_ptr<OverlaySupport> overlays)
    : defaults_(std::move(defaults)), overlays_(std::move(overlays)) {}

NotesWindow::~NotesWindow() = default;

QWidget* NotesWindow::panel() const {
    return panel_.get();
}

void NotesWindow::show(const NotesScene& scene) {
    state_.setSceneGone(false);
    state_.setSceneID(scene.id);
    state_.setSceneName(scene.name);
    state_.setText(scene.notes.value_or(QString()));
    QWidget* window = panel_ ? panel_.get() : makePanel();
    // A presenter who moves to another workspace still has the notes.
    if (!window->isVisible() && overlays_ && overlays_->onEveryWorkspace)
        overlays_->onEveryWorkspace(window->winId());
    window->show();
    window->raise();
}

void NotesWindow::sceneApplied(const NotesScene& scene) {
    if (panel_ && panel_->isVisible()) return show(scene);
    if (!scene.notes.value_or(QString()).trimmed().isEmpty()) show(scene);
}

void NotesWindow::scenesChanged(const QList<NotesScene>& scenes) {
    if (!state_.sceneID()) return;
    for (const NotesScene& scene : scenes) {
        if (scene.id != *state_.sceneID()) continue;
        state_.setSceneName(scene.name);
        state_.setText(scene.notes.value_or(QString()));
        return;
    }
    // What the window shows stays readable, but typing more would save into nothing.
    state_.setSceneID(std::nullopt);
    state_.setSceneGone(true);
}

void NotesWindow::edit(const QString& text) {
    state_.setText(text);
    if (state_.sceneID() && onEdit) onEdit(*state_.sceneID(), text);
}

QWidget* NotesWindow::makePanel() {
    auto panel = std::make_unique<NotesPanel>();
    panel->setWindowTitle(QStringLiteral("Velantrix Notes (not for sharing)"));
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setMinimumSize(240, 140);
    panel->resize(340, 260);
    auto* layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new NotesView(
        state_, [this](const QString& text) { edit(text); }, panel.get());
    layout->addWidget(view_);
    panel->onFrameChange = [this] { saveFrame(); };
    panel_ = std::move(panel);
    // A frame saved on a screen that is gone comes back inside one that is there.
    const auto saved = defaults_ ? defaults_->dataValue(QLatin1String(kFrameKey)) : std::nullopt;
    if (!saved || !panel_->restoreGeometry(*saved)) placeDefault();
    return panel_.get();
}

void NotesWindow::placeDefault() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    // 20 points from the right edge and 40 above the bottom.
    panel_->move(area.x() + area.width() - 360, area.y() + area.height() - 40 - panel_->height());
}

void NotesWindow::saveFrame() {
    // Only a frame the presenter can see is worth keeping.
    if (defaults_ && panel_ && panel_->isVisible())
        defaults_->set(QLatin1String(kFrameKey), panel_->saveGeometry());
}

} // namespace vx
