#include "ui/panel/RestoreCard.h"

#include "base/Async.h"
#include "controls/InkText.h"
#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/PillButton.h"
#include "controls/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace vx {

namespace {

// A symbol without chrome; the padded square around it takes the clicks.
class DismissButton : public PlainButton {
public:
    explicit DismissButton(QWidget* parent) : PlainButton(parent) {
        setAccessibleName(QStringLiteral("Dismiss"));
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override {
        const int side = int(std::ceil(SymbolIcon::side(10) + 2 * 5));
        return {side, side};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(p, QRectF(rect()).adjusted(5, 5, -5, -5), QStringLiteral("xmark"),
                          Palette::primaryInk().in(this, 0.5));
        paintFocusRing(p, roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4));
    }
};

// The card's symbol in the brand colour.
class RestoreSymbol : public QWidget {
public:
    explicit RestoreSymbol(QWidget* parent) : QWidget(parent) {
        const int side = int(std::ceil(SymbolIcon::side(15)));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        SymbolIcon::paint(p, QRectF(rect()), QStringLiteral("clock.arrow.circlepath"),
                          Palette::brandOrange());
    }
};

} // namespace

QString RestoreCard::summary(const LastSetup& setup) {
    QStringList parts;
    if (setup.source) parts << (setup.source->title.isEmpty() ? setup.source->app : setup.source->title);
    if (setup.cameraOn) parts << QStringLiteral("your camera");
    return parts.join(QStringLiteral(" and "));
}

RestoreCard::RestoreCard(AppModel& model, const LastSetup& setup, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(10);
    row->addWidget(new RestoreSymbol(this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(
        new InkText(QStringLiteral("Pick up where you left off"), 12, QFont::DemiBold, 1.0, this));
    auto* line = new InkText(summary(setup), 11, QFont::Normal, 0.6, this);
    line->setWrap(InkText::Wrap::elide);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    row->addSpacing(6);
    QPointer<AppModel> m(&model);
    restore_ = new PillButton(
        QStringLiteral("Restore"), QStringLiteral("arrow.uturn.backward"), QString(),
        [m] {
            if (m) spawn(m->restoreLastSetup(), "restore last setup");
        },
        this);
    row->addWidget(restore_);
    dismiss_ = new DismissButton(this);
    connect(dismiss_, &QAbstractButton::clicked, this, [m] {
        if (m) m->setLastSetup(std::nullopt);
    });
    row->addWidget(dismiss_);
}

void RestoreCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, QRectF(rect()), 12, Palette::cardFill().in(this), Palette::hairline().in(this));
}

} // namespace vx
