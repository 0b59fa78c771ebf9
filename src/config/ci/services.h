// The readers of the CI services the client knows, each filling a fresh record of its service.
#pragma once

#include "config/ci_info.h"

namespace zol {

void collectAppVeyor(CIInfo& info);
void collectAzure(CIInfo& info);
void collectBitbucket(CIInfo& info);
void collectBuildkite(CIInfo& info);
void collectCircle(CIInfo& info);
void collectCirrus(CIInfo& info);
void collectCodefresh(CIInfo& info);
void collectCodeship(CIInfo& info);
void collectDrone(CIInfo& info);
void collectGitHub(CIInfo& info);
void collectGitLab(CIInfo& info);
void collectJenkins(CIInfo& info);
void collectSemaphore(CIInfo& info);
void collectTravis(CIInfo& info);
// Any other CI: the variables several services share.
void collectGeneric(CIInfo& info);

}  // namespace zol
