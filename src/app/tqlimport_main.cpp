/*
 * Passes the command line to runTqlimport, whose result becomes the exit status.
 */
#include "import/tqlimport.hpp"

int main(int argc, char** argv) { return tql::import::runTqlimport(argc, argv); }
