/*
 * Gives window tests scripted file dialogs, synthetic keyboard and mouse input, views of focus and
 * field contents, and PDF read-back. The three dialog methods share one queue of answers and one
 * call log, so a test fills the queue before the code under test asks for a file. Input passes
 * through Qt's event handling instead of setters, so widgets react as they do to a user. The PDF
 * functions run external programs and block until these finish.
 */
#include "Testhilfen.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

QString SkriptDateiwahl::naechster(QWidget* fenster, const QString& art, const QString& titel, const QString& filter,
                                   const QString& endung, const QString& vorgabe)
{
    QString aufruf = QStringLiteral("%1: %2 | %3 | %4").arg(art, titel, filter, endung);
    if (!vorgabe.isEmpty())
        aufruf += QStringLiteral(" | ") + vorgabe;
    // Logged before the queue is checked, so cancelled calls count too; aufrufe and eltern grow
    // together, and one index names the same call in both.
    aufrufe << aufruf;
    eltern.emplace_back(fenster);
    if (namen.empty())
        return {};
    QString n = namen.front();
    namen.pop_front();
    return n;
}

QString SkriptDateiwahl::Oeffnen(QWidget* fenster, const QString& titel, const QString& filter, const QString& endung)
{
    return naechster(fenster, QStringLiteral("Oeffnen"), titel, filter, endung);
}

QString SkriptDateiwahl::OeffnenOderNeu(QWidget* fenster, const QString& titel, const QString& filter,
                                        const QString& endung)
{
    return naechster(fenster, QStringLiteral("OeffnenOderNeu"), titel, filter, endung);
}

QString SkriptDateiwahl::Speichern(QWidget* fenster, const QString& titel, const QString& filter, const QString& endung,
                                   const QString& vorgabe)
{
    return naechster(fenster, QStringLiteral("Speichern"), titel, filter, endung, vorgabe);
}

void zeichenTippen(QWidget* w, QChar c)
{
    if (c.unicode() < 0x80) {
        QTest::keyClick(w, c.toLatin1());
    } else {
        // Only a press is sent, without a release. sendEvent delivers synchronously, so the event
        // can live on the stack.
        QKeyEvent druck(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &druck);
    }
}

void tippen(QLineEdit* feld, const QString& text)
{
    feld->setFocus();
    // With everything selected, a single Backspace empties the field, whatever its length.
    feld->selectAll();
    QTest::keyClick(feld, Qt::Key_Backspace);
    for (QChar c : text)
        zeichenTippen(feld, c);
}

void klicken(QAbstractButton* b)
{
    // A radio button reacts only on its circle and label, so the centre of a wide one can miss; at
    // height 20 the click lands at (6, 10).
    const QPoint punkt = qobject_cast<QRadioButton*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, punkt);
}

void zeileKlicken(QListWidget* l, int i)
{
    QListWidgetItem* item = l->item(i);
    // On failure this leaves only the helper; the calling test function continues.
    QVERIFY2(item, qPrintable(QStringLiteral("Die Liste hat keine Zeile %1.").arg(i)));
    // Scrolling comes first because the item's rectangle is relative to the viewport and would lie
    // outside it for a hidden row.
    l->scrollToItem(item);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->visualItemRect(item).center());
}

QWidget* fokusfeld()
{
    QWidget* w = QApplication::focusWidget();
    if (w && qobject_cast<QComboBox*>(w->parentWidget()))
        return w->parentWidget();
    return w;
}

QString feldtext(const QWidget* feld)
{
    if (auto* e = qobject_cast<const QLineEdit*>(feld))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(feld))
        return c->currentText();
    return {};
}

bool rot(const QWidget* feld) { return feld->palette().color(QPalette::Base) == QColor(255, 0, 0); }

QStringList knoepfeNach(QWidget* feld)
{
    QStringList knoepfe;
    // The focus chain is a ring, so the walk ends back at feld, which is not listed itself.
    for (QWidget* w = feld->nextInFocusChain(); w != feld; w = w->nextInFocusChain())
        if (qobject_cast<QPushButton*>(w))
            knoepfe << w->objectName();
    return knoepfe;
}

QStringList tabBis(QWidget* von, QWidget* ziel, QWidget* halt)
{
    von->setFocus();
    QStringList weg;
    while (weg.size() < 20 && QApplication::focusWidget() != ziel && QApplication::focusWidget() != halt) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* f = QApplication::focusWidget();
        auto* b = qobject_cast<QAbstractButton*>(f);
        weg << (f->objectName().isEmpty() && b ? b->text() : f->objectName());
    }
    return weg;
}

int pdfSeiten(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // Also false when the default wait of 30 seconds runs out.
    if (!info.waitForFinished())
        return -1;
    static const QRegularExpression muster(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto treffer = muster.match(QString::fromUtf8(info.readAllStandardOutput()));
    return treffer.hasMatch() ? treffer.captured(1).toInt() : 0;
}

QString pdfText(const QString& pdf, bool layout)
{
    QProcess text;
    QStringList argumente{pdf, QStringLiteral("-")};
    // Options must precede the file name; the "-" after it sends the text to standard output.
    if (layout)
        argumente.prepend(QStringLiteral("-layout"));
    text.start(QStringLiteral("pdftotext"), argumente);
    if (!text.waitForFinished())
        return {};
    const QString t = QString::fromUtf8(text.readAllStandardOutput());
    return t.isNull() ? QStringLiteral("") : t;  // a PDF without text is no missing program
}

QStringList pdfTexte(const QString& pdf, bool layout)
{
    const QString text = pdfText(pdf, layout);
    if (text.isNull())
        return {};
    // pdftotext ends each page with a form feed: "A\fB\f" splits into "A", "B" and "", and the
    // last is dropped. Only one entry goes, so a blank final page still counts.
    QStringList seiten = text.split(QLatin1Char('\f'));
    if (!seiten.isEmpty() && seiten.constLast().trimmed().isEmpty())
        seiten.removeLast();
    for (QString& s : seiten)
        s = s.simplified();
    return seiten;
}
