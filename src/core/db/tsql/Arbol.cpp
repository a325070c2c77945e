/*
 * Holds the tree's helpers: a deep copy of an expression, the first plain SELECT of a query, and
 * the search of an UPDATE's or DELETE's FROM for the table it writes.
 */
#include "db/tsql/Arbol.h"

#include <stdexcept>

#include "db/sql/TextoSinCaso.h"
#include "db/tsql/ErrorTsql.h"

namespace holdara::tsql {

PtrExpr Expresion::Copia() const {
    // Expressions holding a subquery are refused; null children are copied as null.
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
    // Descends through parenthesised first operands until a plain SELECT; Partes must not be
    // empty.
    return o.Sel ? *o.Sel : o.Parentesis->Primera();
}

const Fuente* FuenteObjetivo(const std::vector<PtrFuente>& fuentes, const std::string& nombre) {
    std::vector<const Fuente*> pila;
    // Pushed in reverse so sources pop in FROM order; a join pushes its right side first so its
    // left side is visited first.
    for (auto it = fuentes.rbegin(); it != fuentes.rend(); ++it) pila.push_back(it->get());
    const Fuente* sinAlias = nullptr;
    std::vector<const Fuente*> conAlias;
    while (!pila.empty()) {
        const Fuente* f = pila.back();
        pila.pop_back();
        if (f->Clase == ClaseFuente::Union) {
            pila.push_back(f->Derecha.get());
            pila.push_back(f->Izquierda.get());
            continue;
        }
        // An alias match returns at once, whatever the source's kind.
        if (!f->Alias.empty() && textosql::IgualesSinCaso(f->Alias, nombre)) return f;
        if (f->Clase != ClaseFuente::Tabla || !textosql::IgualesSinCaso(f->Nombre, nombre)) continue;
        if (f->Alias.empty())
            sinAlias = f;
        else
            conAlias.push_back(f);
    }
    if (sinAlias) return sinAlias;
    // With nombre t, FROM t, t a gives the unaliased t, while FROM t a, t b throws.
    if (conAlias.size() > 1) throw ErrorTsql(8154, "The table '" + nombre + "' is ambiguous.");
    return conAlias.empty() ? nullptr : conAlias.front();
}

}  // namespace holdara::tsql
