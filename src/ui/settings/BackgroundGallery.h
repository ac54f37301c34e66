#pragma once
#include "controls/PlainButton.h"

#include <QWidget>
#include <functional>

namespace vx {

class AppModel;
class StageSettings;

// One built-in background as a 16:9 tile of its still, outlined on the brand gradient while it is
// the idle background. Without a still it is a plain sunken tile that still takes clicks.
class BackgroundTile : public PlainButton {
    Q_OBJECT
public:
    BackgroundTile(StageSettings& settings, const QString& id, const QString& name,
                   std::function<void()> choose, QWidget* parent = nullptr);

    QString id() const { return id_; }
    bool selected() const;
    void addAccessibleState(QAccessible::State& state) const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StageSettings& settings_;
    QString id_;
};

// The built-in idle backgrounds, two rows of five; a click makes one the idle background.
class BackgroundGallery : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 5, kSpacing = 8;
    explicit BackgroundGallery(AppModel& model, QWidget* parent = nullptr);
    const QList<BackgroundTile*>& tiles() const { return tiles_; }

private:
    QList<BackgroundTile*> tiles_;
};

} // namespace vx
