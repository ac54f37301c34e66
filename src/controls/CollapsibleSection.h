#pragma once
#include <QWidget>
#include <memory>

namespace vx {

class Defaults;
class Fold;
class FoldHeader;
class InkText;

// A titled section of the control panel that folds away and remembers it: a header button
// (chevron, upper-cased title, badge, and the summary while folded) over its content.
class CollapsibleSection : public QWidget {
    Q_OBJECT
public:
    // `closedKey` is the whole user-defaults key of the folded flag; `badge` may be null.
    CollapsibleSection(const QString& title, const QString& summary, std::shared_ptr<Defaults> defaults,
                       const QString& closedKey, QWidget* badge, QWidget* content, QWidget* parent = nullptr);

    bool closed() const;
    void setSummary(const QString& summary);
    QString summary() const { return summary_; }
    FoldHeader* header() const { return header_; }
    QWidget* content() const { return content_; }

private:
    void refresh();
    QString title_;
    QString summary_;
    QWidget* content_;
    Fold* fold_;
    FoldHeader* header_;
    InkText* summaryText_;
};

} // namespace vx
