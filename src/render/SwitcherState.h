#pragma once
#include "model/StageSource.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace vx {

// What the source switcher shows: the sources, the typed query, the lit tile and the source on
// stage. Every change is announced through `changed`; only a new query recomputes the selection,
// the owner sets the rest directly.
class SwitcherState : public QObject {
    Q_OBJECT
public:
    explicit SwitcherState(QObject* parent = nullptr) : QObject(parent) {}

    const QList<StageSource>& all() const { return all_; }
    void setAll(QList<StageSource> sources);
    const QString& query() const { return query_; }
    // Runs `refresh`.
    void setQuery(const QString& query);
    const std::optional<QString>& selection() const { return selection_; }
    void setSelection(std::optional<QString> id);
    const std::optional<QString>& current() const { return current_; }
    void setCurrent(std::optional<QString> id);
    // Edge of a tile's icon in points; every size of the strip derives from it.
    double iconSize() const { return iconSize_; }
    void setIconSize(double points);

    // The sources of `all` that match the query, in their order.
    QList<StageSource> matches() const { return matching(all_, query_); }
    // Keeps a selection that still matches, else picks the first selectable match.
    void refresh();

    // Every space-separated word of `query` occurs in the title or the detail, ignoring letter
    // case and accents; no words match everything.
    static QList<StageSource> matching(const QList<StageSource>& sources, const QString& query);
    // The first source not on stage; the one on stage when it is all there is.
    static std::optional<QString> firstSelectable(const QList<StageSource>& sources,
                                                  const std::optional<QString>& current);

signals:
    void changed();

private:
    QList<StageSource> all_;
    QString query_;
    std::optional<QString> selection_;
    std::optional<QString> current_;
    double iconSize_ = 104;
};

} // namespace vx
