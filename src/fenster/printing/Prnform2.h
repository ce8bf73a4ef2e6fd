// The program's one page window "Seitenansicht": the composer on the Qt
// surfaces (the preview image, the scratch surface measured with the
// printer's metrics, the program's printer), the command journal in a
// temporary file, and the preview and print window around them. The window
// is made once at start-up, stays hidden, and is shown (not modal) when a
// composition for the screen ends.
#pragma once

#include <QMainWindow>

#include <array>
#include <memory>

#include "printing/Aufbereiter.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QStatusBar;
class QToolButton;
class QtDruckerdienst;
class QtFlaeche;

class TPrn final : public QMainWindow, public TAufbereiter {
    Q_OBJECT

public:
    TPrn();
    ~TPrn() override;

    // The preview image (Viewer) and the scratch surface (TempPrn).
    QtFlaeche& Viewer() { return *viewer_; }
    QtFlaeche& TempPrnFlaeche() { return *tempPrn_; }

    // Every printout asks for its file when the printer prints into one;
    // the commands without windows name the PDF file of every printout
    // here instead (empty: each printout asks again).
    void DruckdateiVorgeben(const QString& datei);

    // The help topic of the window (F1).
    static constexpr int Hilfethema = 1070;

    // Where a zoom change comes from: the list, the scroll bar, or the
    // window itself (PreparePreview), which always redraws.
    enum class tZoomQuelle { Liste, Balken, Fenster };
    void ZoomlistChange(tZoomQuelle quelle);
    void ApplyZoom(double faktor, tZoomQuelle quelle);

    // Tool bar.
    QWidget* TopPanel;
    QToolButton* btFirst;
    QToolButton* btPrior;
    QToolButton* btNext;
    QToolButton* btLast;
    QToolButton* btGoTo;
    QToolButton* btPrint;
    QToolButton* btClose;
    QLabel* lbZoom;
    QComboBox* Zoomlist;
    QScrollBar* ZoomScroll;
    QLabel* lbFont;
    // The page: the scrolling area, the shadow, the white page panel and
    // the image in it.
    QScrollArea* ScrollBox2;
    QWidget* Seitenflaeche;
    QFrame* Shadow;
    QWidget* ScrollBox1;
    QWidget* ViewerBild;
    // Status bar.
    QStatusBar* BottomPanel;
    QLabel* SeitenPanelAnzeige;  // objectName "SeitenPanel"
    QLabel* DatumPanel;
    // Print-range panel.
    QFrame* drPanel;
    QGroupBox* drSeite;
    QButtonGroup* drSeiteGruppe;
    QRadioButton* rbAlle;
    QRadioButton* rbAktuelle;
    QRadioButton* rbVonBis;
    QLineEdit* edVonS;
    QLineEdit* edBisS;
    QLabel* Label1;
    QLineEdit* edAnzahl;
    QToolButton* btDrOk;
    QToolButton* btDrExit;

public slots:
    void btFirstClick();
    void btPriorClick();
    void btNextClick();
    void btLastClick();
    void btGoToClick();
    void btPrintClick();
    void btDrOkClick();
    void btDrExitClick();
    void edVonSChange();
    void btCloseClick();
    void FormResize();

protected:
    void FensterSchliessen() override;
    void DruckbereichVerbergen() override;
    void VorschauZeigen() override;
    void SeitenPanelSetzen(const std::string& text) override;
    void FensterFreigeben(bool frei) override;

    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Flaechen;
    explicit TPrn(std::unique_ptr<Flaechen> f);
    void FormCreate();
    void seiteWechseln(int32_t n);
    // The fields of the print-range panel (Enter prints, Esc closes it).
    std::array<QWidget*, 6> druckbereichFelder() const;
    // Hides the print-range panel; the focus leaves it for the page.
    void druckbereichZu();
    // The panel as a new report finds it: all pages, one copy.
    void druckbereichZuruecksetzen();
    std::unique_ptr<Flaechen> flaechen_;
    QtFlaeche* viewer_;
    QtFlaeche* tempPrn_;
};

// The one page window of the program (made at start-up).
TPrn& Prn();
