#pragma once
#include <QWidget>
#include <memory>

namespace vx {

class Defaults;
class Fold;
class FoldHeader;

// The rounded card that holds an effect's or a setting's options. A collapsible card (the control
// panel's) folds under its header and keeps that under "optionClosed." followed by its id; a card
// that is not collapsible always shows its content and never reads the flag.
class OptionCard : public QWidget {
    Q_OBJECT
public:
    // A card that always shows its content.
    OptionCard(const QString& title, QWidget* content, QWidget* parent = nullptr);
    // A collapsible card with a lower-case id such as "camera".
    OptionCard(const QString& title, const QString& id, std::shared_ptr<Defaults> defaults, QWidget* content,
               QWidget* parent = nullptr);

    static QString closedKey(const QString& id) { return QStringLiteral("optionClosed.") + id; }

    bool collapsible() const { return fold_ != nullptr; }
    bool closed() const;
    // The header button of a collapsible card; null otherwise.
    FoldHeader* header() const { return header_; }
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void build(const QString& title, QWidget* heading);
    QWidget* content_;
    Fold* fold_ = nullptr;
    FoldHeader* header_ = nullptr;
};

} // namespace vx
