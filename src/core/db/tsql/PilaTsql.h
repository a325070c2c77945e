#pragma once
// The reader and the writers walk a statement by recursion. The reader caps
// nesting, but how deep a capped statement may go depends on the frames of the
// build and on the thread's stack, so every recursive step also asks here: a
// thread about to run out of stack refuses the statement with SQL Server's 191
// instead of crashing.

namespace holdara::tsql {

// Throws ErrorTsql 191 when the calling thread has less than a safe margin of
// stack left.
void ComprobarPila();

}  // namespace holdara::tsql
