#pragma once
// Statement text cut into code and the parts that no rewriting of a
// statement may touch: string literals ('...', N'...', with their doubled
// quotes) and comments (-- to the line end, /* */ nested as Transact-SQL
// nests them). Quoted names ([x], "x") are code, but a quote inside them
// starts nothing. Every textual rule applied to whole statements (confidential
// synonyms, the "@Admin_" marker, the Oracle rewriting and script cutting,
// the lookup's cutting at ORDER BY) works through this one reading.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace holdara::textosql {

struct SegmentoSql {
    enum class Clase { Codigo, Literal, Comentario };
    Clase Tipo = Clase::Codigo;
    size_t Inicio = 0, Fin = 0;  // [Inicio, Fin) in the text; a literal with its quotes and N
    bool Abierto = false;        // a literal or comment the text ends inside
};

std::vector<SegmentoSql> SegmentosSql(std::string_view texto);

// The text with the contents of its literals and its comments replaced by
// placeholders of control characters that no rule looks for; a literal keeps
// its quotes (and N), so rules still see that a literal stands there, and an
// empty literal ('') stays as written. Restaurar puts the contents back into
// the text a rule made of Texto(), wherever the rule moved them.
class TextoEnmascarado {
public:
    explicit TextoEnmascarado(std::string_view texto);
    const std::string& Texto() const { return texto_; }
    std::string Restaurar(std::string_view reescrito) const;
    // The text ends inside a literal (its closing quote is missing).
    bool LiteralAbierto() const { return literalAbierto_; }

private:
    std::string texto_;
    std::vector<std::string> guardados_;
    bool literalAbierto_ = false;
};

// The rule applied to the code of the text only.
std::string EnCodigo(std::string_view texto, const std::function<std::string(std::string)>& regla);

// Position (in the text) of the first occurrence of patron, ignoring case,
// that lies wholly in code, at or after desde; NoEncontrado when none.
size_t BuscarEnCodigo(std::string_view texto, std::string_view patron, size_t desde = 0);
bool ContieneEnCodigo(std::string_view texto, std::string_view patron);

// Contents of a literal as the server reads it (doubled quotes single).
std::string ContenidoLiteral(std::string_view texto, const SegmentoSql& literal);

}  // namespace holdara::textosql
