#include "db/tsql/Arbol.h"

#include <stdexcept>

namespace holdara::tsql {

PtrExpr Expresion::Copia() const {
    if (Sub) throw std::logic_error("Expresion::Copia of a subquery");
    auto r = std::make_unique<Expresion>();
    r->Clase = Clase;
    r->Texto = Texto;
    r->Partes = Partes;
    for (const auto& h : Hijos) r->Hijos.push_back(h ? h->Copia() : nullptr);
    r->Tipo = Tipo;
    r->Parte = Parte;
    r->Unicode = Unicode;
    r->Negado = Negado;
    r->Distinto = Distinto;
    r->Todo = Todo;
    r->TieneOperando = TieneOperando;
    r->TieneOtro = TieneOtro;
    r->EsConvert = EsConvert;
    r->Posicion = Posicion;
    return r;
}

const Seleccion& Consulta::Primera() const {
    const Operando& o = Partes.front();
    return o.Sel ? *o.Sel : o.Parentesis->Primera();
}

}  // namespace holdara::tsql
