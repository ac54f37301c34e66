#include "meeting/MeetingPromptView.h"

#include "controls/InkText.h"
#include "controls/SymbolView.h"
#include "controls/Palette.h"
#include "controls/Typography.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

MeetingPromptView::MeetingPromptView(const QString& meeting, std::function<void()> putFirst,
                                     std::function<void()> dismiss, QWidget* parent)
    : GlassSurface(18, false, false, parent) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new SymbolView(QStringLiteral("rectangle.inset.filled.and.person.filled"), 22,
                                  Palette::primaryInk(), 0.8, this),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new InkText(QStringLiteral("Sharing ") + meeting + QStringLiteral(" today?"), 13.5,
                                 QFont::DemiBold, 1.0, this));
    auto* body =
        new InkText(QString::fromUtf8("Share the window called \u201cVelantrix: Share This Window\u201d, "
                                      "then put anything on it from here."),
                    12, QFont::Normal, 0.65, this);
    body->setWrap(InkText::Wrap::wrap);
    texts->addWidget(body);
    top->addLayout(texts, 1);
    column->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    dismiss_ = new QPushButton(QStringLiteral("Not Now"), this);
    putFirst_ = new QPushButton(QStringLiteral("Put It First in the Share List"), this);
    putFirst_->setDefault(true);
    for (QPushButton* b : {dismiss_, putFirst_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(uiFont(11));
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    connect(putFirst_, &QPushButton::clicked, this, [putFirst = std::move(putFirst)] { putFirst(); });
    connect(dismiss_, &QPushButton::clicked, this, [dismiss = std::move(dismiss)] { dismiss(); });
}

} // namespace vx
