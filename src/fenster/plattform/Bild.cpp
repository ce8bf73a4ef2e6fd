/*
 * Paints an open ledger into a new pixmap in fixed coordinates of 200 by 140 units, which one
 * scale step maps to the requested size. The painter works from back to front, so each later shape
 * covers the earlier ones and the order of the blocks matters. Pen, brush and font stay set from
 * one block to the next until replaced.
 */
#include "plattform/Bild.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap Firmenbild(int breite, int hoehe)
{
    QPixmap bild(breite, hoehe);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    // Width and height scale separately: 400 by 280 doubles everything, while another ratio than
    // 10:7 stretches the picture.
    p.scale(breite / 200.0, hoehe / 140.0);

    // Cover, seen from above, and its shadow.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // Drawn before the cover, which leaves only a strip of 2 units at the right and 4 at the
    // bottom visible.
    p.drawRoundedRect(QRectF(12, 16, 182, 118), 8, 8);
    QLinearGradient deckel(0, 0, 0, 130);
    deckel.setColorAt(0, QColor(24, 68, 120));
    deckel.setColorAt(1, QColor(10, 40, 80));
    p.setBrush(deckel);
    p.drawRoundedRect(QRectF(6, 8, 186, 122), 8, 8);

    // Two pages.
    p.setBrush(QColor(250, 247, 236));
    p.setPen(QPen(QColor(180, 170, 140), 0.8));
    QPainterPath links, rechts;
    links.moveTo(14, 16);
    links.quadTo(55, 10, 99, 18);
    links.lineTo(99, 122);
    links.quadTo(55, 114, 14, 120);
    links.closeSubpath();
    rechts.moveTo(99, 18);
    rechts.quadTo(143, 10, 184, 16);
    rechts.lineTo(184, 120);
    rechts.quadTo(143, 114, 99, 122);
    rechts.closeSubpath();
    p.drawPath(links);
    p.drawPath(rechts);

    // Ruled lines and the red margin lines.
    p.setPen(QPen(QColor(150, 180, 215), 0.7));
    for (int y = 36; y <= 112; y += 9) {
        p.drawLine(QPointF(20, y), QPointF(94, y));
        p.drawLine(QPointF(104, y), QPointF(178, y));
    }
    p.setPen(QPen(QColor(200, 60, 60), 0.9));
    p.drawLine(QPointF(72, 24), QPointF(72, 116));
    p.drawLine(QPointF(156, 24), QPointF(156, 116));

    // The T-account on the right page.
    p.setPen(QPen(QColor(30, 30, 30), 2.2));
    p.drawLine(QPointF(108, 40), QPointF(176, 40));
    p.drawLine(QPointF(142, 40), QPointF(142, 108));
    QFont f(QStringLiteral("Times New Roman"));
    // Pixel size counts in the scaled units, so the lettering grows with the picture.
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(108, 26, 34, 12), Qt::AlignCenter, QStringLiteral("Soll"));
    p.drawText(QRectF(142, 26, 34, 12), Qt::AlignCenter, QStringLiteral("Haben"));

    // Figures in the left page, a total line.
    f.setBold(false);
    f.setPixelSize(7);
    p.setFont(f);
    p.setPen(QColor(40, 40, 90));
    // The last figure is the sum of the five above it, hence the double line below.
    const char* zahlen[] = {"1'250.00", "  380.50", "2'010.00", "   47.80", "  912.35", "4'600.65"};
    for (int i = 0; i < 6; ++i)
        p.drawText(QRectF(24, 28 + 9 * i, 46, 9), Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(zahlen[i]));
    p.setPen(QPen(QColor(40, 40, 90), 0.8));
    p.drawLine(QPointF(30, 82), QPointF(70, 82));
    p.drawLine(QPointF(30, 84), QPointF(70, 84));
    p.setPen(QColor(40, 40, 90));
    // The account balances: 500.00 on the left against 300.00 and 200.00 on the right.
    p.drawText(QRectF(108, 44, 32, 9), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("500.00"));
    p.drawText(QRectF(144, 53, 32, 9), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("300.00"));
    p.drawText(QRectF(144, 62, 32, 9), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("200.00"));

    // The spine.
    p.setPen(QPen(QColor(120, 110, 90), 1.2));
    p.drawLine(QPointF(99, 18), QPointF(99, 122));
    return bild;
}
