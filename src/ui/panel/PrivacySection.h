#pragma once
#include "controls/PlainButton.h"
#include "core/AppModel.h"

#include <QIcon>
#include <QImage>
#include <optional>

namespace vx {

class FlowLayout;
class OptionCard;
struct PanelContext;

// One entry of the privacy list as a capsule that lets it on stage for now or keeps it off again.
// `shown`: the entry may appear on stage now.
class PrivacyChip : public PlainButton {
    Q_OBJECT
public:
    // An application chip carries its icon (null: the dashed symbol); a site chip its symbol.
    PrivacyChip(const QString& key, const QString& title, const QIcon& icon, const QString& symbol,
                bool shown, bool rasterIcon, QWidget* parent = nullptr);

    const QString& key() const { return key_; }
    const QString& title() const { return title_; }
    bool shown() const { return shown_; }
    void setShown(bool shown);
    bool hasIcon() const { return !icon_.isNull(); }
    QString symbol() const { return symbol_; }
    // The tooltip and spoken help for a state.
    static QString help(const QString& title, bool shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString accessibleValue() const override;

    static constexpr double kPadX = 9, kPadY = 5, kGap = 5, kIcon = 14;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString key_;
    QString title_;
    QIcon icon_;
    std::optional<QImage> raster_;
    QString symbol_;
    bool shown_;
};

// The application icon drawn into a 28 × 28 pixel bitmap (the render modes draw that); none for a
// null icon.
std::optional<QImage> iconImage(const QIcon& icon);

// The last card of the panel's effects: a chip per guarded application, then per private site, a
// footnote and a link to the privacy tab of the settings window. Nothing shows while the list is
// empty or the guard is paused.
class PrivacySection : public QWidget {
    Q_OBJECT
public:
    static constexpr double kChipSpacing = 6;
    static inline const QString kCardId = QStringLiteral("privacy");

    explicit PrivacySection(PanelContext& context, QWidget* parent = nullptr);

    bool showsCard() const;
    OptionCard* card() const { return card_; }
    QList<PrivacyChip*> chips() const;
    // The edit link; a plain text in the render modes.
    QWidget* editLink() const { return link_; }

    void toggleChip(const QString& key, bool shown);
    // Stores the privacy tab as the settings window's tab and opens the window.
    void editList();

private:
    void modelChanged(AppModel::Property property);
    void rebuildChips();
    PanelContext& context_;
    OptionCard* card_;
    QWidget* chipBox_;
    FlowLayout* flow_;
    QWidget* link_;
};

} // namespace vx
