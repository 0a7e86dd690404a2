// The hand-over of a finished capture to the web page: the picture that ScrnCap
// has just put on the clipboard goes to a temporary JPEG, to the page's
// messenger and to the FTP server. Not wired yet: the picture stays on the
// clipboard.
#include "capture/Screenshot.h"

void Screenshot::SaveAsTempFile() {}
