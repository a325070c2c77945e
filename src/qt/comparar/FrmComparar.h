#pragma once
// "Comparar con el destino": the company in use against the target of its
// recorded link, table by table (the same comparison as holdara --comparar):
// a row per table with its counts, the examples of the chosen table below,
// and "Guardar..." for the CSV and the script that would bring the target in
// step. Both companies are read in the background, each on a connection of
// its own, with the suite's progress notice ("Procesando Datos", its lines
// and "Cancelar" to stop) up meanwhile; every opening compares afresh. The
// window only reads.

#include <QWidget>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "comparar/ComparacionEmpresas.h"
#include "progress/Dll_Display.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTemporaryFile;

namespace holdara {

class ModGlobal;
struct AvanceComparacion;
class Lbf_CtrlDisplay;

class FrmComparar : public QWidget {
    Q_OBJECT
public:
    explicit FrmComparar(ModGlobal& global, QWidget* padre = nullptr);
    ~FrmComparar() override;

    // Compares again (nothing while a comparison is under way).
    void Actualizar();
    bool Comparando() const { return comparando_; }
    // Saves the CSV, or the script when the name ends in ".sql". False (and a
    // message through the program's UI door) when it failed.
    bool Guardar(const QString& ruta);

    const ComparacionEmpresas& Resultado() const { return resultado_; }
    // The progress notice while comparing; nullptr otherwise.
    Lbf_CtrlDisplay* Aviso() const { return ventanaAviso_; }

    QLabel* lblEstado;
    QTableWidget* tblTablas;
    QLabel* lblEjemplos;
    QPlainTextEdit* txtEjemplos;
    QPushButton* cmdGuardar;
    QPushButton* cmdActualizar;
    QPushButton* cmdCerrar;

signals:
    // The comparison ended (finished, cancelled or failed) and is shown.
    void Comparada();

protected:
    void closeEvent(QCloseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void AlTerminar(std::shared_ptr<ComparacionEmpresas> r, const std::string& error);
    void AlAvanzar(const AvanceComparacion& a);
    void MostrarEjemplos();
    void ElegirArchivo();
    void CerrarAviso();

    ModGlobal& g_;
    ComparacionEmpresas resultado_;
    std::unique_ptr<QTemporaryFile> script_;
    std::thread hilo_;
    std::atomic<bool> cancelar_{false};
    bool comparando_ = false;
    bool cerrarAlTerminar_ = false;
    Dll_Display aviso_;
    Lbf_CtrlDisplay* ventanaAviso_ = nullptr;
    // While the notice lets events run: the end of the comparison closes it afterwards.
    bool enAviso_ = false, cerrarAviso_ = false;
};

}  // namespace holdara
