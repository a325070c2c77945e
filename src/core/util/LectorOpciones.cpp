/*
 * Walks the argument list with one cursor, i_, and splits "--name=value" into a name and an inline
 * value. Valor may move the cursor onto a separate value argument, so the next Siguiente steps
 * past that value. Misuse is reported by writing error_ and returning nothing or false.
 */
#include "util/LectorOpciones.h"

#include "util/Utilidades.h"

namespace holdara {

LectorOpciones::LectorOpciones(const std::vector<std::string>& argumentos, size_t desde, std::string& error)
    : argumentos_(argumentos), error_(error), i_(desde) {}

bool LectorOpciones::Siguiente() {
    // The first call reads the argument at `desde` itself instead of skipping it.
    if (empezado_) ++i_;
    empezado_ = true;
    if (i_ >= argumentos_.size()) return false;
    nombre_ = argumentos_[i_];
    valor_.reset();
    // Only arguments starting with "--" are split, at the first "="; "-x=1" stays one name.
    if (size_t igual = nombre_.find('='); nombre_.rfind("--", 0) == 0 && igual != std::string::npos) {
        valor_ = nombre_.substr(igual + 1);
        nombre_.resize(igual);
    }
    return true;
}

std::optional<std::string> LectorOpciones::Valor(bool& visto, bool admiteVacio) {
    if (visto) {
        error_ = nombre_ + " se indica una sola vez";
        return std::nullopt;
    }
    visto = true;
    std::string v;
    if (valor_)
        v = *valor_;
    else if (i_ + 1 < argumentos_.size())
        v = argumentos_[++i_];
    else {
        error_ = "Falta el valor de " + nombre_;
        return std::nullopt;
    }
    if (!admiteVacio && Utilidades::Recortar(v).empty()) {
        error_ = "Falta el valor de " + nombre_;
        return std::nullopt;
    }
    return v;
}

bool LectorOpciones::Marca(bool& visto) {
    if (visto) {
        error_ = nombre_ + " se indica una sola vez";
        return false;
    }
    return visto = true;
}

std::nullopt_t LectorOpciones::Desconocida() {
    error_ = "Opción desconocida: " + argumentos_[i_];
    return std::nullopt;
}

}  // namespace holdara
