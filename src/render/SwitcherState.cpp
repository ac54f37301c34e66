#include "render/SwitcherState.h"

#include <algorithm>

namespace vx {

namespace {

// Case-folded, with accents and other combining marks dropped, the same for every locale.
QString searchable(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing) out.append(c);
    return out.toCaseFolded();
}

} // namespace

void SwitcherState::setAll(QList<StageSource> sources) {
    all_ = std::move(sources);
    emit changed();
}

void SwitcherState::setQuery(const QString& query) {
    query_ = query;
    refresh();
    emit changed();
}

void SwitcherState::setSelection(std::optional<QString> id) {
    selection_ = std::move(id);
    emit changed();
}

void SwitcherState::setCurrent(std::optional<QString> id) {
    current_ = std::move(id);
    emit changed();
}

void SwitcherState::setIconSize(double points) {
    iconSize_ = points;
    emit changed();
}

void SwitcherState::refresh() {
    const QList<StageSource> found = matches();
    const bool kept = selection_ && std::any_of(found.begin(), found.end(),
                                                [&](const StageSource& s) { return s.id == *selection_; });
    if (!kept) selection_ = firstSelectable(found, current_);
}

QList<StageSource> SwitcherState::matching(const QList<StageSource>& sources, const QString& query) {
    // Only the plain space separates words.
    QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return sources;
    for (QString& w : words)
        w = searchable(w);
    QList<StageSource> found;
    for (const StageSource& s : sources) {
        const QString text = searchable(s.title + QLatin1Char(' ') + s.detail);
        if (std::all_of(words.begin(), words.end(), [&](const QString& w) { return text.contains(w); }))
            found << s;
    }
    return found;
}

std::optional<QString> SwitcherState::firstSelectable(const QList<StageSource>& sources,
                                                      const std::optional<QString>& current) {
    if (sources.isEmpty()) return std::nullopt;
    for (const StageSource& s : sources)
        if (!current || s.id != *current) return s.id;
    return sources.first().id;
}

} // namespace vx
