/*
 * Paints the dialog's pictures with QPainter at the size asked for, without loading image files.
 * The drawing starts from a transparent pixmap of leer(), scales the painter to a fixed grid (160
 * x 120 units for the report sheet, 32 x 32 for the square pictures) and gives its coordinates in
 * grid units. Later shapes cover earlier ones, so the order of the calls is the depth of the
 * picture. Nothing is cached: a call paints afresh. QPixmap needs the QGuiApplication to exist
 * before the first call.
 */
#include "reports/Druckbilder.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor tinte(40, 40, 90);
const QColor papier(252, 251, 246);
const QColor kante(120, 120, 120);

// An empty, transparent picture.
QPixmap leer(int breite, int hoehe)
{
    QPixmap bild(breite, hoehe);
    // A new QPixmap holds undefined pixels; without the fill they would show wherever nothing is
    // painted.
    bild.fill(Qt::transparent);
    return bild;
}

// Text lines on a page rectangle: a title, then rows with a figure column.
void zeilen(QPainter& p, const QRectF& seite, int n)
{
    const qreal l = seite.left() + seite.width() * 0.12;
    const qreal r = seite.right() - seite.width() * 0.12;
    // The lines take the upper 70 percent of the page. Portrait, 27 high with n = 7, gives a step
    // of 18.9 / 8 = 2.36 units: the title stands one step down, the n - 1 rows at 2.4 to 7.4
    // steps.
    const qreal schritt = (seite.height() * 0.7) / (n + 1);
    p.setPen(QPen(tinte, 1.6));
    p.drawLine(QPointF(l, seite.top() + schritt), QPointF(l + (r - l) * 0.55, seite.top() + schritt));
    p.setPen(QPen(QColor(130, 140, 170), 0.9));
    for (int i = 2; i <= n; ++i) {
        const qreal y = seite.top() + schritt * (i + 0.4);
        p.drawLine(QPointF(l, y), QPointF(l + (r - l) * 0.5, y));
        p.drawLine(QPointF(l + (r - l) * 0.7, y), QPointF(r, y));
    }
}

QPixmap seitenbild(int seite, bool quer)
{
    QPixmap bild = leer(seite, seite);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(seite / 32.0, seite / 32.0);
    // 19 x 27 units, turned for landscape. Right and below there is room for the shadow shifted by
    // 1.2: 29.5 + 1.2 = 30.7 stays inside 32.
    const QRectF blatt = quer ? QRectF(2.5, 7.5, 27, 19) : QRectF(7.5, 2.5, 19, 27);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawRect(blatt.translated(1.2, 1.2));
    // The page with a folded corner.
    QPainterPath umriss;
    umriss.moveTo(blatt.topLeft());
    umriss.lineTo(blatt.right() - 5, blatt.top());
    umriss.lineTo(blatt.right(), blatt.top() + 5);
    umriss.lineTo(blatt.bottomRight());
    umriss.lineTo(blatt.bottomLeft());
    umriss.closeSubpath();
    p.setBrush(papier);
    p.setPen(QPen(kante, 0.8));
    p.drawPath(umriss);
    // The open path is filled as if closed, but the pen draws just the two fold edges; the
    // slanting edge is there from the outline.
    QPainterPath ecke;
    ecke.moveTo(blatt.right() - 5, blatt.top());
    ecke.lineTo(blatt.right() - 5, blatt.top() + 5);
    ecke.lineTo(blatt.right(), blatt.top() + 5);
    p.setBrush(QColor(225, 225, 215));
    p.drawPath(ecke);
    zeilen(p, blatt, quer ? 5 : 7);
    return bild;
}

}  // namespace

QPixmap Berichtsbild(int breite, int hoehe)
{
    QPixmap bild = leer(breite, hoehe);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    // Width and height scale separately: 176 x 132 gives 1.1 both ways, while a ratio other than
    // 4:3 stretches the picture.
    p.scale(breite / 160.0, hoehe / 120.0);

    // Two sheets, the back one slightly turned.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRect(QRectF(34, 12, 96, 104));
    p.save();
    // The sheet turns about the new origin (80, 62). From there -50, -54 is (30, 8), the corner of
    // the front sheet, so the two differ by the turn alone; restore() ends it for what follows.
    p.translate(80, 62);
    p.rotate(-6);
    p.setBrush(QColor(236, 234, 224));
    p.setPen(QPen(kante, 0.8));
    p.drawRect(QRectF(-50, -54, 96, 104));
    p.restore();
    p.setBrush(papier);
    p.setPen(QPen(kante, 0.8));
    const QRectF blatt(30, 8, 96, 104);
    p.drawRect(blatt);

    // Title and rule, the lines of the accounts with their figures.
    p.setPen(QPen(tinte, 3));
    p.drawLine(QPointF(40, 20), QPointF(88, 20));
    p.setPen(QPen(tinte, 0.8));
    p.drawLine(QPointF(40, 27), QPointF(116, 27));
    p.setPen(QPen(QColor(130, 140, 170), 1.2));
    for (int i = 0; i < 5; ++i) {
        const qreal y = 34 + 6 * i;
        p.drawLine(QPointF(40, y), QPointF(78, y));
        p.drawLine(QPointF(96, y), QPointF(116, y));
    }
    p.setPen(QPen(tinte, 0.8));
    p.drawLine(QPointF(96, 63), QPointF(116, 63));
    p.drawLine(QPointF(96, 65), QPointF(116, 65));

    // A bar chart at the foot of the sheet.
    const QColor farben[] = {QColor(24, 68, 120), QColor(60, 120, 180), QColor(200, 80, 60), QColor(90, 150, 90)};
    const qreal hoehen[] = {22, 32, 14, 26};
    // The bars stand on y = 102, from x = 46 to 108 and so within the base line. The tallest, 32,
    // reaches up to 70 and stays clear of the double rule at 65.
    for (int i = 0; i < 4; ++i) {
        QLinearGradient g(0, 100 - hoehen[i], 0, 100);
        g.setColorAt(0, farben[i].lighter(125));
        g.setColorAt(1, farben[i]);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRect(QRectF(46 + 17 * i, 102 - hoehen[i], 11, hoehen[i]));
    }
    p.setPen(QPen(tinte, 1));
    p.drawLine(QPointF(40, 102), QPointF(116, 102));
    return bild;
}

QPixmap Bildschirmbild(int seite)
{
    QPixmap bild = leer(seite, seite);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(seite / 32.0, seite / 32.0);
    // Stand and foot.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 95));
    p.drawRect(QRectF(14, 23, 4, 4));
    p.drawRoundedRect(QRectF(9, 26.5, 14, 2.5), 1, 1);
    // Case and screen with a page on it.
    p.setBrush(QColor(60, 62, 70));
    // Drawn after the stand, the case reaches down to 24 and hides the stand's top at 23.
    p.drawRoundedRect(QRectF(2, 4, 28, 20), 2, 2);
    QLinearGradient g(0, 6, 0, 22);
    g.setColorAt(0, QColor(90, 150, 215));
    g.setColorAt(1, QColor(30, 80, 150));
    p.setBrush(g);
    p.drawRect(QRectF(4, 6, 24, 16));
    p.setBrush(papier);
    p.drawRect(QRectF(11, 7.5, 10, 13));
    p.setPen(QPen(tinte, 0.7));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(12.5, 10 + 2 * i), QPointF(i == 0 ? 17 : 19.5, 10 + 2 * i));
    return bild;
}

QPixmap Druckerbild(int seite)
{
    QPixmap bild = leer(seite, seite);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(seite / 32.0, seite / 32.0);
    // The sheet going in at the back and coming out at the front.
    p.setPen(QPen(kante, 0.7));
    p.setBrush(papier);
    p.drawRect(QRectF(9, 2, 14, 10));
    // The body.
    QLinearGradient g(0, 10, 0, 24);
    g.setColorAt(0, QColor(150, 152, 160));
    g.setColorAt(1, QColor(80, 82, 90));
    p.setPen(QPen(QColor(50, 50, 55), 0.8));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 10, 28, 13), 2, 2);
    p.setBrush(QColor(40, 40, 45));
    p.drawRect(QRectF(7, 19, 18, 2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 200, 90));
    p.drawEllipse(QRectF(25, 13, 2.4, 2.4));
    // Painted last, this sheet covers the slot from y = 20 down and so seems to come out of it.
    p.setPen(QPen(kante, 0.7));
    p.setBrush(papier);
    p.drawRect(QRectF(8, 20, 16, 10));
    p.setPen(QPen(tinte, 0.7));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(10, 23 + 2 * i), QPointF(22, 23 + 2 * i));
    return bild;
}

QPixmap Hochbild(int seite) { return seitenbild(seite, false); }

QPixmap Querbild(int seite) { return seitenbild(seite, true); }
