/*
 * Builds the about box once, in its constructor: the picture and the texts side by side above a
 * centred OK button, all of them children of the dialog, so that Qt deletes them with it and the
 * main window can show the same box again.
 */
#include "shell/About.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "plattform/Bild.h"
#include "shell/Befehlszeile.h"

TAboutBox::TAboutBox(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("Info"));
    auto* layout = new QVBoxLayout(this);
    auto* oben = new QHBoxLayout;
    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(Firmenbild(120, 84));
    oben->addWidget(ProgramIcon, 0, Qt::AlignTop);
    auto* texte = new QVBoxLayout;
    Prog = new QLabel(QStringLiteral("MERO 1.2"), this);
    Prog->setObjectName(QStringLiteral("Prog"));
    // f is a copy of the label's font; the larger size and the bold face reach the label only
    // through setFont.
    QFont f = Prog->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    Prog->setFont(f);
    Version = new QLabel(QStringLiteral("Finanz-Buchhaltung, Version ") + QString::fromUtf8(Programmversion()), this);
    Version->setObjectName(QStringLiteral("Version"));
    Copyright = new QLabel(QStringLiteral("© 2026 Die Entwickler der Finanz-Buchhaltung"), this);
    Copyright->setObjectName(QStringLiteral("Copyright"));
    Comments = new QLabel(QStringLiteral("Doppelte Buchhaltung für eine Person oder eine kleine Firma.\n"
                                         "Jede Buchung wird beim Erfassen sofort gespeichert und auf die "
                                         "Konten gebucht; Passwörter werden nur als gesalzener Hash abgelegt."),
                          this);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setWordWrap(true);
    texte->addWidget(Prog);
    texte->addWidget(Version);
    texte->addWidget(Copyright);
    texte->addSpacing(8);
    texte->addWidget(Comments);
    // Stretch 1 gives the spare width to the texts, where Comments wraps; the picture was added
    // with 0 and keeps its own width.
    oben->addLayout(texte, 1);
    layout->addLayout(oben);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Enter then closes the box just as a click does.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* unten = new QHBoxLayout;
    // Equal stretches on both sides keep the button in the middle.
    unten->addStretch();
    unten->addWidget(OKButton);
    unten->addStretch();
    layout->addLayout(unten);
    setMinimumWidth(460);
}
