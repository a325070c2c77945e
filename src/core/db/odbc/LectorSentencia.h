#pragma once
// Reads the words and names of an SQL statement, skipping blanks and comments:
// enough to know what a statement is and which table it writes.

#include <string>
#include <string_view>

namespace holdara {

class LectorSentencia {
public:
    explicit LectorSentencia(std::string_view s) : s_(s) {}

    // The next word, upper case ("" at a symbol or the end).
    std::string Palabra();
    // A table name, quoted or not, without its schema; `esquema` gets the schema.
    std::string Nombre(std::string& esquema);
    size_t Posicion() const { return i_; }
    void Volver(size_t p) { i_ = p; }

    // First word of a statement, upper case, after blanks and comments.
    static std::string PrimeraPalabra(std::string_view s) { return LectorSentencia(s).Palabra(); }

private:
    void Saltar();
    std::string Parte();

    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace holdara
