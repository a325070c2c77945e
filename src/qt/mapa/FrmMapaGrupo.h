#pragma once
// "Mapa del Grupo": every company of the group and its link at a glance, as
// the core reads and lays it out (the same map as holdara --mapa-grupo), the
// company in use highlighted, the marks listed under the drawing, and the
// picture saved as SVG or PNG. The group is read in the background, each
// company on a connection of its own, so the window stays responsive while a
// server does not answer; every opening reads it afresh.

#include <QWidget>

#include <memory>
#include <string>
#include <thread>

#include "mapa/DisposicionMapa.h"
#include "mapa/MapaGrupo.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace holdara {

class ModGlobal;
class VistaMapaGrupo;

class FrmMapaGrupo : public QWidget {
    Q_OBJECT
public:
    explicit FrmMapaGrupo(ModGlobal& global, QWidget* padre = nullptr);
    ~FrmMapaGrupo() override;

    // Reads the group again (nothing while a reading is under way).
    void Actualizar();
    bool Leyendo() const { return leyendo_; }
    // Saves the picture: PNG when the name ends in ".png", SVG otherwise.
    // False (and a message through the program's UI door) when it failed.
    bool Guardar(const QString& ruta);

    const MapaGrupo& Mapa() const { return mapa_; }

    QLabel* lblEstado;
    VistaMapaGrupo* vista;
    QLabel* lblMarcas;
    QListWidget* lstMarcas;
    QPushButton* cmdGuardar;
    QPushButton* cmdActualizar;
    QPushButton* cmdCerrar;

signals:
    // The group was read and is shown.
    void MapaLeido();

protected:
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void AlLeer(std::shared_ptr<MapaGrupo> mapa, const std::string& error);
    void ElegirArchivo();

    ModGlobal& g_;
    MapaGrupo mapa_;
    std::thread hilo_;
    bool leyendo_ = false;
    bool cerrarAlLeer_ = false;
};

}  // namespace holdara
