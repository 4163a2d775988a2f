// Gives the fakes' header a source of the same name, so that moc sees it.
#include "sign_in_fixture.h"
