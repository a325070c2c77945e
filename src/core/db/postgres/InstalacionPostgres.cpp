#include "db/postgres/InstalacionPostgres.h"

#include <cstdlib>

#include "db/ado/Motor.h"

namespace holdara {

namespace {

// Raised by the schema's functions, read back by LeerError.
constexpr const char* kPrefijoError = "holdara[";
constexpr const char* kVersion = "2";

}  // namespace

const std::vector<std::string>& InstalacionPostgres::Sentencias() {
    static const std::vector<std::string> s = {
        "CREATE SCHEMA IF NOT EXISTS holdara",
        // Case-insensitive, accent-sensitive; the writer trims trailing blanks itself.
        "DO $$ BEGIN "
        "IF NOT EXISTS (SELECT 1 FROM pg_collation c JOIN pg_namespace n ON n.oid = c.collnamespace "
        "WHERE n.nspname = 'holdara' AND c.collname = 'ci') THEN "
        "CREATE COLLATION holdara.ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false); "
        "END IF; END $$",
        R"(CREATE OR REPLACE FUNCTION holdara.error(nativo integer, texto text, tipo anyelement) RETURNS anyelement
LANGUAGE plpgsql AS $$ BEGIN
  RAISE EXCEPTION USING ERRCODE = 'HL000', MESSAGE = 'holdara[' || nativo || ']: ' || texto;
END $$)",
        // @@IDENTITY: the last identity value this session generated, NULL before any.
        R"(CREATE OR REPLACE FUNCTION holdara.identidad() RETURNS bigint LANGUAGE plpgsql AS $$
BEGIN RETURN lastval(); EXCEPTION WHEN object_not_in_prerequisite_state THEN RETURN NULL; END $$)",
        // A LIKE pattern (%, _, [abc], [a-c], [^x], an escape) as an anchored regular expression.
        R"(CREATE OR REPLACE FUNCTION holdara.patron(p text, esc text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE r text := '^'; i integer := 1; n integer := length(p); c text; j integer; clase text;
BEGIN
  WHILE i <= n LOOP
    c := substr(p, i, 1);
    IF esc IS NOT NULL AND c = esc AND i < n THEN
      c := substr(p, i + 1, 1);
      IF c ~ '[[:alnum:] ]' THEN r := r || c; ELSE r := r || '\' || c; END IF;
      i := i + 2;
      CONTINUE;
    ELSIF c = '%' THEN r := r || '.*';
    ELSIF c = '_' THEN r := r || '.';
    ELSIF c = '[' THEN
      j := strpos(substr(p, i + 1), ']');
      IF j = 0 THEN
        r := r || '\[';
      ELSE
        clase := replace(replace(substr(p, i + 1, j - 1), '\', '\\'), '[', '\[');
        IF left(clase, 1) = '^' THEN r := r || '[^' || substr(clase, 2) || ']';
        ELSE r := r || '[' || clase || ']'; END IF;
        i := i + j + 1;
        CONTINUE;
      END IF;
    ELSIF c ~ '[[:alnum:] ]' THEN r := r || c;
    ELSE r := r || '\' || c;
    END IF;
    i := i + 1;
  END LOOP;
  RETURN r || '$';
END $$)",
        // Case ignored, accents kept; the value's trailing blanks match the
        // pattern or are ignored ('ab ' LIKE 'ab_' and 'ab  ' LIKE 'ab' both hold).
        R"(CREATE OR REPLACE FUNCTION holdara.like(v text, p text, esc text DEFAULT NULL) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN esc IS NOT NULL AND length(esc) <> 1
    THEN holdara.error(506, 'The invalid escape character "' || esc || '" was specified in a LIKE predicate.', NULL::boolean)
    ELSE lower(v COLLATE "default") ~ (left(holdara.patron(lower(p COLLATE "default"), lower(esc COLLATE "default")), -1) || ' *$') END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.substring(t text, inicio integer, largo integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN largo < 0
    THEN holdara.error(537, 'Invalid length parameter passed to the LEFT or SUBSTRING function.', NULL::text)
    ELSE substring(t FROM inicio FOR largo) END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.left(t text, n integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n < 0
    THEN holdara.error(536, 'Invalid length parameter passed to the left function.', NULL::text)
    ELSE left(t, n) END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.right(t text, n integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n < 0
    THEN holdara.error(536, 'Invalid length parameter passed to the right function.', NULL::text)
    ELSE right(t, n) END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.charindex(buscado text, t text, inicio integer DEFAULT 1) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN buscado IS NULL OR t IS NULL THEN NULL
    WHEN length(buscado) = 0 THEN 0
    ELSE COALESCE(NULLIF(strpos(lower(substr(t COLLATE "default", greatest(inicio, 1))), lower(buscado COLLATE "default")), 0)
                  + greatest(inicio, 1) - 1, 0)
  END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.replace(t text, buscado text, nuevo text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN length(buscado) = 0 THEN t
    ELSE regexp_replace(t COLLATE "default", regexp_replace(buscado COLLATE "default", '([^[:alnum:] ])', '\\\1', 'g'),
                        replace(nuevo COLLATE "default", '\', '\\'), 'gi')
  END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.dateadd(parte text, n integer, d timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT d + make_interval(
  years => CASE WHEN parte = 'year' THEN n ELSE 0 END, months => CASE WHEN parte = 'month' THEN n ELSE 0 END,
  days => CASE WHEN parte = 'day' THEN n ELSE 0 END, hours => CASE WHEN parte = 'hour' THEN n ELSE 0 END,
  mins => CASE WHEN parte = 'minute' THEN n ELSE 0 END, secs => CASE WHEN parte = 'second' THEN n ELSE 0 END) $$)",
        // The number of boundaries crossed, as SQL Server counts them.
        R"(CREATE OR REPLACE FUNCTION holdara.datediff(parte text, a timestamp, b timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT CAST(CASE parte
  WHEN 'year' THEN extract(year FROM b) - extract(year FROM a)
  WHEN 'month' THEN (extract(year FROM b) - extract(year FROM a)) * 12 + extract(month FROM b) - extract(month FROM a)
  WHEN 'day' THEN CAST(b AS date) - CAST(a AS date)
  WHEN 'hour' THEN (extract(epoch FROM date_trunc('hour', b)) - extract(epoch FROM date_trunc('hour', a))) / 3600
  WHEN 'minute' THEN (extract(epoch FROM date_trunc('minute', b)) - extract(epoch FROM date_trunc('minute', a))) / 60
  ELSE extract(epoch FROM date_trunc('second', b)) - extract(epoch FROM date_trunc('second', a)) END AS integer) $$)",
        std::string("COMMENT ON SCHEMA holdara IS 'holdara ") + kVersion + "'",
    };
    return s;
}

bool InstalacionPostgres::Instalada(Motor& motor) {
    ResultadoEjecucion r = motor.Ejecutar(
        "SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = 'holdara'");
    if (!r.Filas || r.Filas->NumFilas() == 0) return false;
    const Valor v = r.Filas->En(0, 0);
    auto t = std::get_if<std::string>(&v);
    return t && *t == std::string("holdara ") + kVersion;
}

void InstalacionPostgres::Instalar(Motor& motor) {
    const bool propia = !motor.EnTransaccion();
    if (propia) motor.ComenzarTransaccion();
    try {
        // Two programs opening a new database at once: one installs, the other
        // waits for it and then finds every object there.
        motor.Ejecutar("SELECT pg_advisory_xact_lock(4711003)");
        for (const auto& s : Sentencias()) motor.Ejecutar(s);
    } catch (...) {
        if (propia && motor.Abierto() && motor.EnTransaccion()) {
            try {
                motor.DeshacerTransaccion();
            } catch (const ErrorMotor&) {
            }
        }
        throw;
    }
    if (propia) motor.ConfirmarTransaccion();
}

bool InstalacionPostgres::LeerError(const std::string& mensaje, int& nativo, std::string& texto) {
    size_t p = mensaje.find(kPrefijoError);
    if (p == std::string::npos) return false;
    size_t ini = p + std::char_traits<char>::length(kPrefijoError);
    size_t fin = mensaje.find("]: ", ini);
    if (fin == std::string::npos || fin == ini || fin - ini > 6) return false;
    for (size_t i = ini; i < fin; ++i)
        if (mensaje[i] < '0' || mensaje[i] > '9') return false;
    nativo = std::atoi(mensaje.c_str() + ini);
    texto = mensaje.substr(fin + 3);
    while (!texto.empty() && (texto.back() == ';' || texto.back() == '\n' || texto.back() == ' ')) texto.pop_back();
    return true;
}

}  // namespace holdara
