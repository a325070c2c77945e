#pragma once
// ADO's enumerations and the error numbers of the ADO-shaped layer, with ADO's
// own names and values, so code ported from the suite reads the same.

#include <cstdint>

namespace holdara {

// ObjectStateEnum
constexpr int adStateClosed = 0;
constexpr int adStateOpen = 1;

// CursorTypeEnum
constexpr int adOpenUnspecified = -1;
constexpr int adOpenForwardOnly = 0;
constexpr int adOpenKeyset = 1;
constexpr int adOpenDynamic = 2;
constexpr int adOpenStatic = 3;

// LockTypeEnum
constexpr int adLockUnspecified = -1;
constexpr int adLockReadOnly = 1;
constexpr int adLockPessimistic = 2;
constexpr int adLockOptimistic = 3;
constexpr int adLockBatchOptimistic = 4;

// CursorLocationEnum
constexpr int adUseServer = 2;
constexpr int adUseClient = 3;

// EditModeEnum
constexpr int adEditNone = 0;
constexpr int adEditInProgress = 1;
constexpr int adEditAdd = 2;

// IsolationLevelEnum
constexpr int adXactUnspecified = -1;
constexpr int adXactReadUncommitted = 256;
constexpr int adXactReadCommitted = 4096;
constexpr int adXactRepeatableRead = 65536;
constexpr int adXactSerializable = 1048576;

// SchemaEnum (the rowsets the system reads)
constexpr int adSchemaColumns = 4;
constexpr int adSchemaIndexes = 12;
constexpr int adSchemaTables = 20;
constexpr int adSchemaPrimaryKeys = 28;

// DataTypeEnum
constexpr int adEmpty = 0;
constexpr int adSmallInt = 2;
constexpr int adInteger = 3;
constexpr int adSingle = 4;
constexpr int adDouble = 5;
constexpr int adCurrency = 6;
constexpr int adDate = 7;
constexpr int adBSTR = 8;
constexpr int adBoolean = 11;
constexpr int adVariant = 12;
constexpr int adDecimal = 14;
constexpr int adTinyInt = 16;
constexpr int adUnsignedTinyInt = 17;
constexpr int adUnsignedSmallInt = 18;
constexpr int adUnsignedInt = 19;
constexpr int adBigInt = 20;
constexpr int adGUID = 72;
constexpr int adBinary = 128;
constexpr int adChar = 129;
constexpr int adWChar = 130;
constexpr int adNumeric = 131;
constexpr int adDBDate = 133;
constexpr int adDBTime = 134;
constexpr int adDBTimeStamp = 135;
constexpr int adVarChar = 200;
constexpr int adLongVarChar = 201;
constexpr int adVarWChar = 202;
constexpr int adLongVarWChar = 203;
constexpr int adVarBinary = 204;
constexpr int adLongVarBinary = 205;

// Error numbers ADO raises beyond those of CodigoError.
namespace CodigoAdo {
constexpr int32_t SinFilaActual = 3021;          // BOF or EOF is true, or the row was deleted
constexpr int32_t NoActualizable = 3251;         // the recordset does not support updating
constexpr int32_t ProveedorNoEncontrado = 3706;  // provider cannot be found
constexpr int32_t TipoIncorrecto = -2147217887;  // 80040E21 multiple-step operation / value not convertible
constexpr int32_t SinRetroceso = -2147217884;    // 80040E24 rowset does not support fetching backward
constexpr int32_t TiempoAgotado = -2147217871;   // 80040E31 query timeout expired
constexpr int32_t FilaNoLocalizada = -2147217864;  // 80040E38 row cannot be located for updating
constexpr int32_t DatosTruncados = -2147217833;    // 80040E57 string or binary data would be truncated
constexpr int32_t PermisoDenegado = -2147217911;   // 80040E09 permission denied
constexpr int32_t SinTransaccion = -2147168242;    // 8004D00E no transaction is active
constexpr int32_t ValorNoConvertible = -2147217913;  // 80040E07 a value cannot be converted (245, 241, 8114 ...)
constexpr int32_t TransaccionAbortada = -2147168231;  // 8004D019 the transaction was aborted
constexpr int32_t Cancelada = -2147217842;           // 80040E4E the operation was cancelled
// SQL Server's text for a statement cancelled by its client (SQLSTATE HY008).
constexpr const char* TextoCancelada = "Operation canceled";
// Its text: a transaction the engine ended on its own, or lost with the connection.
constexpr const char* TextoTransaccionAbortada =
    "The transaction was rolled back by the database (its connection was lost, or the disk failed); nothing of it "
    "was saved.";
}  // namespace CodigoAdo

// SQL Server native codes the suite tests; other engines map their nearest error.
namespace CodigoNativo {
constexpr int32_t ClaveDuplicada = 2627;
constexpr int32_t ConflictoRestriccion = 547;
constexpr int32_t Truncado = 8152;
constexpr int32_t NuloNoPermitido = 515;
constexpr int32_t ObjetoInvalido = 208;
constexpr int32_t ColumnaInvalida = 207;
constexpr int32_t SintaxisIncorrecta = 102;
constexpr int32_t BaseNoAbierta = 4060;
constexpr int32_t SinEspacio = 1105;      // could not allocate space: the filegroup (disk) is full
constexpr int32_t EsperaBloqueo = 1222;   // lock request time out period exceeded
constexpr int32_t VictimaInterbloqueo = 1205;  // chosen as deadlock victim: the transaction is rolled back
}  // namespace CodigoNativo

}  // namespace holdara
