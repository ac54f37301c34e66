#include "stage/layers/LayerValue.h"

#include <QMatrix3x3>
#include <QQuaternion>
#include <QVector3D>
#include <cmath>

namespace vx {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

struct Decomposed {
    QVector3D translation;
    QVector3D scale;
    QQuaternion rotation;
};

// Translation, scale and rotation of an affine transform without shear; none otherwise.
std::optional<Decomposed> decompose(const QMatrix4x4& m) {
    if (!qFuzzyIsNull(m(3, 0)) || !qFuzzyIsNull(m(3, 1)) || !qFuzzyIsNull(m(3, 2)) ||
        !qFuzzyCompare(m(3, 3), 1.0f))
        return std::nullopt;
    QVector3D cols[3];
    for (int c = 0; c < 3; ++c)
        cols[c] = QVector3D(m(0, c), m(1, c), m(2, c));
    Decomposed d;
    d.translation = QVector3D(m(0, 3), m(1, 3), m(2, 3));
    d.scale = QVector3D(cols[0].length(), cols[1].length(), cols[2].length());
    for (int c = 0; c < 3; ++c) {
        if (d.scale[c] < 1e-6f) return std::nullopt;
        cols[c] /= d.scale[c];
    }
    if (std::abs(QVector3D::dotProduct(cols[0], cols[1])) > 1e-4f ||
        std::abs(QVector3D::dotProduct(cols[0], cols[2])) > 1e-4f ||
        std::abs(QVector3D::dotProduct(cols[1], cols[2])) > 1e-4f)
        return std::nullopt;
    if (QVector3D::dotProduct(QVector3D::crossProduct(cols[0], cols[1]), cols[2]) < 0) return std::nullopt;
    QMatrix3x3 r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r(row, c) = cols[c][row];
    d.rotation = QQuaternion::fromRotationMatrix(r);
    return d;
}

QMatrix4x4 elementwise(const QMatrix4x4& a, const QMatrix4x4& b, double t) {
    QMatrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out(r, c) = float(lerp(a(r, c), b(r, c), t));
    return out;
}

QPainterPath interpolatePath(const QPainterPath& a, const QPainterPath& b, double t) {
    if (a.elementCount() != b.elementCount()) return t < 0.5 ? a : b;
    for (int i = 0; i < a.elementCount(); ++i)
        if (a.elementAt(i).type != b.elementAt(i).type) return t < 0.5 ? a : b;
    QPainterPath out = a;
    for (int i = 0; i < a.elementCount(); ++i) {
        const auto ea = a.elementAt(i);
        const auto eb = b.elementAt(i);
        out.setElementPositionAt(i, lerp(ea.x, eb.x, t), lerp(ea.y, eb.y, t));
    }
    out.setFillRule(b.fillRule());
    return out;
}

} // namespace

QMatrix4x4 interpolateTransform(const QMatrix4x4& a, const QMatrix4x4& b, double t) {
    const auto da = decompose(a);
    const auto db = decompose(b);
    if (!da || !db) return elementwise(a, b, t);
    const QVector3D tr = da->translation + (db->translation - da->translation) * float(t);
    const QVector3D sc = da->scale + (db->scale - da->scale) * float(t);
    const QQuaternion rot = QQuaternion::slerp(da->rotation, db->rotation, float(t));
    QMatrix4x4 m;
    m.translate(tr);
    m.rotate(rot);
    m.scale(sc);
    return m;
}

LayerValue interpolate(const LayerValue& a, const LayerValue& b, double t) {
    if (a.index() != b.index()) return t < 0.5 ? a : b;
    return std::visit(
        [&](const auto& va) -> LayerValue {
            using T = std::decay_t<decltype(va)>;
            const T& vb = std::get<T>(b);
            if constexpr (std::is_same_v<T, double>) {
                return lerp(va, vb, t);
            } else if constexpr (std::is_same_v<T, QPointF>) {
                return QPointF(lerp(va.x(), vb.x(), t), lerp(va.y(), vb.y(), t));
            } else if constexpr (std::is_same_v<T, QRectF>) {
                return QRectF(lerp(va.x(), vb.x(), t), lerp(va.y(), vb.y(), t),
                              lerp(va.width(), vb.width(), t), lerp(va.height(), vb.height(), t));
            } else if constexpr (std::is_same_v<T, QColor>) {
                const QColor ca = va.toRgb();
                const QColor cb = vb.toRgb();
                const double tc = std::clamp(t, 0.0, 1.0);
                return QColor::fromRgbF(
                    float(lerp(ca.redF(), cb.redF(), tc)), float(lerp(ca.greenF(), cb.greenF(), tc)),
                    float(lerp(ca.blueF(), cb.blueF(), tc)), float(lerp(ca.alphaF(), cb.alphaF(), tc)));
            } else if constexpr (std::is_same_v<T, QMatrix4x4>) {
                return interpolateTransform(va, vb, t);
            } else {
                return interpolatePath(va, vb, t);
            }
        },
        a);
}

} // namespace vx
