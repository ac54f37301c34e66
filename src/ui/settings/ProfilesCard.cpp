#include "ui/settings/ProfilesCard.h"

#include "controls/BrandField.h"
#include "controls/Footnote.h"
#include "controls/InkText.h"
#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/PillButton.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "core/AppModel.h"
#include "scenes/DemoProfile.h"
#include "scenes/ProfileStore.h"
#include "ui/settings/CardParts.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vx {

namespace {

const QString kFootnote = QStringLiteral(
    "Switch between separate demo setups in one click. Each profile keeps its own scenes, pins, idle screen, "
    "presenter card, hold music, stage look and privacy list. Switching saves your current profile first.");
const QString kFreshNote =
    QStringLiteral("Starts with a clean idle screen and empty scenes, while keeping your privacy list.");
const QString kCopyNote =
    QStringLiteral("Copies your scenes, pins, idle screen, presenter card, hold music and privacy list.");

QString counted(qsizetype n, const char* one, const char* many) {
    return n == 1 ? QString::fromLatin1(one) : QString::number(n) + QString::fromLatin1(many);
}

// A symbol alone, 11 points, with 5 points of space around it.
class SymbolButton : public PlainButton {
public:
    SymbolButton(const QString& symbol, double opacity, QWidget* parent)
        : PlainButton(parent), symbol_(symbol), opacity_(opacity) {
        const int side = int(std::ceil(SymbolIcon::side(11))) + 10;
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        SymbolIcon::paint(p, QRectF(rect()).adjusted(5, 5, -5, -5), symbol_,
                          Palette::primaryInk().in(this, opacity_));
        paintFocusRing(p, roundedRect(QRectF(rect()), 4));
    }

private:
    QString symbol_;
    double opacity_;
};

// A plain text button, as the popovers' "Cancel".
class TextButton : public PlainButton {
public:
    TextButton(const QString& text, QWidget* parent) : PlainButton(parent) {
        setText(text);
        setAccessibleName(text);
        setFont(uiFont(12));
    }
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        return {m.horizontalAdvance(text()) + 8, m.height() + 6};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(Palette::primaryInk().in(this, 0.6));
        p.drawText(rect(), Qt::AlignCenter, text());
        paintFocusRing(p, roundedRect(QRectF(rect()), 4));
    }
};

// The row's main button: the active mark, the name and the detail line, clickable across its width.
class ProfileButton : public PlainButton {
public:
    ProfileButton(const DemoProfile& profile, bool active, QWidget* parent)
        : PlainButton(parent), name_(profile.name), detail_(profileRowDetail(profile)), active_(active) {
        setAccessibleName(QStringLiteral("Profile ") + name_ +
                          (active ? QStringLiteral(", active") : QString()));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const int lines = QFontMetrics(nameFont()).height() + 1 + QFontMetrics(uiFont(10.5)).height();
        return {160, lines};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double mark = SymbolIcon::side(13);
        const QRectF markRect(0, (height() - mark) / 2, mark, mark);
        const QString symbol = active_ ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
        if (active_) {
            // The mark in the brand gradient: the symbol's shape filled with it.
            QImage shape(markRect.size().toSize() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
            shape.setDevicePixelRatio(devicePixelRatio());
            shape.fill(Qt::transparent);
            QPainter s(&shape);
            SymbolIcon::paint(s, QRectF(QPointF(), markRect.size()), symbol, Qt::white);
            s.setCompositionMode(QPainter::CompositionMode_SourceIn);
            s.fillRect(QRectF(QPointF(), markRect.size()),
                       Palette::brandGradient(QRectF(QPointF(), markRect.size())));
            s.end();
            p.drawImage(markRect.topLeft(), shape);
        } else {
            SymbolIcon::paint(p, markRect, symbol, Palette::primaryInk().in(this, 0.3));
        }
        const double left = mark + 8;
        const QFont nameFont = this->nameFont();
        const QFont detailFont = uiFont(10.5);
        const QFontMetricsF nm(nameFont), dm(detailFont);
        const double top = (height() - (nm.height() + 1 + dm.height())) / 2;
        const double width = this->width() - left;
        p.setFont(nameFont);
        p.setPen(Palette::primaryInk().in(this));
        p.drawText(QRectF(left, top, width, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   nm.elidedText(name_, Qt::ElideRight, width));
        p.setFont(detailFont);
        p.setPen(Palette::primaryInk().in(this, 0.55));
        p.drawText(QRectF(left, top + nm.height() + 1, width, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   dm.elidedText(detail_, Qt::ElideRight, width));
        paintFocusRing(p, roundedRect(QRectF(rect()), 4));
    }

private:
    QFont nameFont() const { return uiFont(12.5, active_ ? QFont::DemiBold : QFont::Normal); }
    QString name_;
    QString detail_;
    bool active_;
};

} // namespace

QString profileRowDetail(const DemoProfile& profile) {
    QStringList parts;
    if (!profile.scenes.isEmpty()) parts << counted(profile.scenes.size(), "1 scene", " scenes");
    const auto pins =
        std::count_if(profile.pins.begin(), profile.pins.end(), [](const auto& p) { return p.has_value(); });
    if (pins > 0) parts << counted(pins, "1 pin", " pins");
    if (profile.presenterOn && !profile.presenterName.isEmpty()) parts << profile.presenterName;
    return parts.isEmpty() ? profile.idleTitle : parts.join(QStringLiteral(", "));
}

NamePopover::NamePopover(int width, const QString& placeholder, Binding<QString> name, const QString& confirm,
                         QWidget* parent)
    : QFrame(parent, Qt::Popup) {
    setFixedWidth(width);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    heading_ = new InkText(QString(), 12.5, QFont::DemiBold, 1, this);
    column->addWidget(heading_);
    field_ = new BrandField(placeholder, std::move(name), this);
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (onConfirm) onConfirm();
    });
    column->addWidget(field_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    cancel_ = new TextButton(QStringLiteral("Cancel"), this);
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (onCancel) onCancel();
    });
    row->addWidget(cancel_);
    confirm_ = new PillButton(confirm, QStringLiteral("checkmark"), QString(), [this] {
        if (onConfirm) onConfirm();
    });
    row->addWidget(confirm_);
    column->addLayout(row);
    note_ = new Footnote(QString(), this);
    note_->hide();
    column->addWidget(note_);
}

QString NamePopover::heading() const {
    return heading_->text();
}

void NamePopover::setHeading(const QString& heading) {
    heading_->setText(heading);
}

void NamePopover::setNote(const QString& note) {
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    adjustSize();
}

void NamePopover::showBelow(QWidget* anchor) {
    adjustSize();
    const QPoint bottom = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    move(bottom.x() - width() / 2, bottom.y());
    show();
    field_->setFocus();
}

void NamePopover::showBeside(QWidget* anchor) {
    adjustSize();
    const QPoint trailing = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() / 2));
    move(trailing.x(), trailing.y() - height() / 2);
    show();
    field_->setFocus();
}

void NamePopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCard(p, QRectF(rect()), 10, Palette::windowBackground().in(this), Palette::hairline().in(this));
}

void NamePopover::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    if (onClosed) onClosed();
}

ProfileRow::ProfileRow(const DemoProfile& profile, bool active, bool deletable, QWidget* parent)
    : QWidget(parent), id_(profile.id), active_(active) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(8);
    main_ = new ProfileButton(profile, active, this);
    row->addWidget(main_, 1, Qt::AlignVCenter);
    rename_ = new SymbolButton(QStringLiteral("pencil"), 0.55, this);
    rename_->setToolTip(QStringLiteral("Rename profile"));
    rename_->setAccessibleName(QStringLiteral("Rename ") + profile.name);
    row->addWidget(rename_, 0, Qt::AlignVCenter);
    if (deletable) {
        delete_ = new SymbolButton(QStringLiteral("trash"), 0.45, this);
        delete_->setToolTip(QStringLiteral("Delete profile"));
        delete_->setAccessibleName(QStringLiteral("Delete ") + profile.name);
        row->addWidget(delete_, 0, Qt::AlignVCenter);
    }
}

void ProfileRow::paintEvent(QPaintEvent*) {
    if (!active_) return;
    QPainter p(this);
    paintCard(p, QRectF(rect()), 8, Palette::wellFill().in(this), Palette::hairline().in(this));
}

ProfilesCard::ProfilesCard(AppModel& model, QWidget* parent)
    : OptionCard(QStringLiteral("Profiles"), new QWidget, parent), model_(model), profiles_(model.profiles()),
      draftName_(stateBinding(QString())), renameDraft_(stateBinding(QString())) {
    auto* column = cardparts::column(content());
    list_ = new QWidget;
    auto* listColumn = new QVBoxLayout(list_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(6);
    column->addWidget(list_);
    new_ = new PillButton(QStringLiteral("New profile"), QStringLiteral("plus"), QString(),
                          [this] { beginNewProfile(); });
    duplicate_ = new PillButton(QStringLiteral("Duplicate current"), QStringLiteral("plus.square.on.square"),
                                QString(), [this] { beginDuplicate(); });
    buttons_ = cardparts::pillRow({new_, duplicate_});
    column->addWidget(buttons_);
    column->addWidget(new Footnote(kFootnote));

    create_ = new NamePopover(300, QStringLiteral("Name (e.g. Customer demo, Workshop)"), draftName_,
                              QStringLiteral("Create"), this);
    create_->onConfirm = [this] { createProfile(); };
    create_->onCancel = [this] { setCreating(false); };
    create_->onClosed = [this] { creating_ = false; };
    renameBox_ =
        new NamePopover(260, QStringLiteral("Profile name"), renameDraft_, QStringLiteral("Save"), this);
    renameBox_->setHeading(QStringLiteral("Rename profile"));
    renameBox_->onConfirm = [this] { saveRename(); };
    renameBox_->onCancel = [this] { setRenaming(std::nullopt); };
    renameBox_->onClosed = [this] { renamingID_.reset(); };

    connect(&profiles_, &ProfileStore::changed, this, [this] { rebuild(); });
    rebuild();
}

void ProfilesCard::rebuild() {
    QList<Shown> shown;
    for (const DemoProfile& profile : profiles_.profiles())
        shown << Shown{profile.id, profile.name, profileRowDetail(profile), profile.id == profiles_.activeID()};
    if (shown == shown_ && rows_.size() == shown.size()) return;
    shown_ = shown;
    // The click that changed the store may still be running in one of these rows.
    for (ProfileRow* row : std::as_const(rows_)) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    const auto& all = profiles_.profiles();
    for (const DemoProfile& profile : all) {
        auto* row = new ProfileRow(profile, profile.id == profiles_.activeID(), all.size() >= 2, list_);
        const QUuid id = profile.id;
        // Switching to the active profile is the model's to ignore.
        connect(row->mainButton(), &QAbstractButton::clicked, this, [this, id] { model_.switchProfile(id); });
        connect(row->renameButton(), &QAbstractButton::clicked, this, [this, id] { beginRename(id); });
        if (row->deleteButton())
            connect(row->deleteButton(), &QAbstractButton::clicked, this,
                    [this, id] { model_.deleteProfile(id); });
        list_->layout()->addWidget(row);
        rows_ << row;
    }
}

ProfileRow* ProfilesCard::rowOf(const QUuid& id) const {
    for (ProfileRow* row : rows_)
        if (row->id() == id) return row;
    return nullptr;
}

void ProfilesCard::setCreating(bool on) {
    creating_ = on;
    if (!on) {
        create_->hide();
        return;
    }
    create_->setHeading(duplicateMode_ ? QStringLiteral("Duplicate this profile")
                                       : QStringLiteral("New demo profile"));
    create_->setNote(duplicateMode_ ? kCopyNote : kFreshNote);
    create_->showBelow(buttons_);
}

void ProfilesCard::setRenaming(std::optional<QUuid> id) {
    renamingID_ = id;
    ProfileRow* row = id ? rowOf(*id) : nullptr;
    if (!row) {
        renamingID_.reset();
        renameBox_->hide();
        return;
    }
    renameBox_->showBeside(row->renameButton());
    // Showing may have closed the other popover; this one stays the one being renamed.
    renamingID_ = id;
}

void ProfilesCard::beginNewProfile() {
    duplicateMode_ = false;
    draftName_.set(QString());
    setCreating(true);
}

void ProfilesCard::beginDuplicate() {
    duplicateMode_ = true;
    draftName_.set(profiles_.active().name + QStringLiteral(" copy"));
    setCreating(true);
}

void ProfilesCard::createProfile() {
    // Sent as typed: the model trims it and makes it unique.
    model_.addProfile(draftName_.get(), duplicateMode_);
    setCreating(false);
    draftName_.set(QString());
}

void ProfilesCard::beginRename(const QUuid& id) {
    const ProfileRow* row = rowOf(id);
    if (!row) return;
    for (const DemoProfile& profile : profiles_.profiles())
        if (profile.id == id) renameDraft_.set(profile.name);
    setRenaming(id);
}

void ProfilesCard::saveRename() {
    if (renamingID_) profiles_.rename(*renamingID_, renameDraft_.get());
    setRenaming(std::nullopt);
    renameDraft_.set(QString());
}

} // namespace vx
