#pragma once
// A temporary folder for one test, removed with everything in it at the end.

#include <string>

namespace holdara::pruebas {

class CarpetaPrueba {
public:
    CarpetaPrueba();
    ~CarpetaPrueba();
    CarpetaPrueba(const CarpetaPrueba&) = delete;
    CarpetaPrueba& operator=(const CarpetaPrueba&) = delete;

    // The folder, ending in "/".
    const std::string& Ruta() const { return ruta_; }
    std::string Ruta(const std::string& nombre) const { return ruta_ + nombre; }

    // Writes the bytes as they are (creating subfolders is the caller's job).
    void Escribir(const std::string& nombre, const std::string& bytes) const;
    // The file's bytes; empty text when it does not exist.
    std::string Leer(const std::string& nombre) const;
    bool Existe(const std::string& nombre) const;

private:
    std::string ruta_;
};

// Sets an environment variable for the life of the object, then restores it.
class VariableTemporal {
public:
    VariableTemporal(std::string nombre, const char* valor);  // nullptr: unset
    ~VariableTemporal();
    VariableTemporal(const VariableTemporal&) = delete;
    VariableTemporal& operator=(const VariableTemporal&) = delete;

private:
    std::string nombre_;
    bool habia_ = false;
    std::string anterior_;
};

}  // namespace holdara::pruebas
