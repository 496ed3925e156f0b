#include "stage/StageOutcome.h"

#include "stage/StageStart.h"

namespace {

// Written and read on the game thread only: by the scenes that start stages and by stage play.
StageOutcomeHandler OutcomeHandler = FreePlayStageEnded;

}  // namespace

void SetStageOutcomeHandler(StageOutcomeHandler lpfnHandler)
{
    OutcomeHandler = lpfnHandler != nullptr ? lpfnHandler : FreePlayStageEnded;
}

int32_t ReportStageOutcome(cPlayState& state, StageOutcome nOutcome)
{
    return OutcomeHandler(state, nOutcome);
}
