#pragma once
// The group settings window without its widgets: the other companies of the
// group, the kinds of change, the company's tables and the six table groups,
// the saved choice shown at start and "Aplicar" that records it as the GRP_
// keys of the configuration table. The Qt window shows these fields and
// forwards its events here.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace holdara {

class ModGlobal;

// One company of the group as offered in the company box.
struct EmpresaGrupo {
    std::string Linea;     // name + 100 blanks + database + "|" + server, as the suite builds it
    std::string Nombre;    // the display name of BASES.TXT
    std::string Base;
    std::string Servidor;  // without ":" and port
};

struct FilaTabla {
    std::string Nombre;
    bool Seleccionada = false;
};

struct GrupoTablas {
    const char* Caption;
    const char* Tag;
    const char* Nombre;  // short name for lists and the group map
};

class ModeloHoldara {
public:
    static constexpr std::array<GrupoTablas, 6> Grupos{{
        {"Clientes", "Clientes", "Clientes"},
        {"Artículos", "Articulos", "Artículos"},
        {"Proveedores", "Proveedores", "Proveedores"},
        {"Contactos/Vendedores y otros maestros", "Maestros", "Maestros"},
        {"&Plan de Cuentas (No Incluir Clientes y Proveedores)", "PlanDeCuentas", "Plan de Cuentas"},
        {"&Tablas (Bancos, pcias, configuraciones, etc...)", "Tablas", "Tablas"},
    }};

    explicit ModeloHoldara(ModGlobal& global) : g_(&global) {}

    // --- controls ---
    std::vector<EmpresaGrupo> cboEmpresas;
    int cboEmpresasIndice = -1;  // -1: no company chosen
    bool ChkInsert = false, chkUpdate = false, chkDelete = false, chkDeshabilitar = false;
    std::vector<FilaTabla> lstTablas;
    int lstTablasActual = -1;    // the list's current row
    std::array<int, 6> ChkTablas{};  // box states (0 unchecked, other values checked)

    // --- the form's load, after the start-up ---
    void LlenarEmpresas();
    void LlenarTablas();
    void MostrarConfiguracion();
    void Form_Load() {
        LlenarEmpresas();
        LlenarTablas();
        MostrarConfiguracion();
    }

    // A group box changed state (by the operator or by the saved settings).
    void FijarChkTablas(int indice, int estado);
    void ChkTablas_Click(int indice);
    void CmdMarcar_Click();
    // Records the choice; false when nothing was recorded (no company chosen,
    // or the operator gave up after a failed write).
    bool cmdAplicar_Click();

    // The rows a group's rule names (for the rule itself and for tests).
    static bool ReglaIncluye(const std::string& tag, const std::string& tablaMayusculas);

    // Called after the model changed, for the view to show it again.
    std::function<void()> AlCambiar;

private:
    void Avisar() {
        if (AlCambiar) AlCambiar();
    }
    ModGlobal* g_;
};

}  // namespace holdara
