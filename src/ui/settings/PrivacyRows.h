#pragma once
#include "controls/MenuText.h"
#include "controls/PlainButton.h"

#include <QIcon>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace vx {

class InkText;
class PillButton;

// The remove button of a privacy list row.
class PrivacyRemoveButton : public PlainButton {
    Q_OBJECT
public:
    PrivacyRemoveButton(const QString& name, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// One entry of the privacy list on the settings tab: its picture, its name and a remove button.
class PrivacyRow : public QWidget {
    Q_OBJECT
public:
    // The picture is the icon, or else `symbol` in the primary ink at `symbolOpacity`.
    PrivacyRow(const QString& name, const QIcon& icon, const QString& symbol, double symbolOpacity,
               std::function<void()> remove, QWidget* parent = nullptr);

    QString name() const;
    bool hasIcon() const { return !icon_.isNull(); }
    const QString& symbol() const { return symbol_; }
    InkText* nameText() const { return name_; }
    PrivacyRemoveButton* removeButton() const { return remove_; }

    static constexpr int kPicture = 20;

private:
    QIcon icon_;
    QString symbol_;
    InkText* name_;
    PrivacyRemoveButton* remove_;
};

// Rows one under another, a hairline between each two.
class PrivacyRowList : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyRowList(QWidget* parent = nullptr);
    void clear();
    void add(PrivacyRow* row);
    QList<PrivacyRow*> rows() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* column_;
};

// The look of the tab's four controls that add entries: a pill with a symbol and a title, spoken
// as `accessibleName` when one is given.
PillButton* privacyPill(const QString& title, const QString& symbol, const QString& accessibleName,
                        std::function<void()> action, QWidget* parent);

} // namespace vx
