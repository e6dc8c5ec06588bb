// The game's structured data (GMCP, MSDP, MSSP) between the session and the scripts.
#include "ui/GameDataViews.h"
#include "ui/Ombrel.h"

void Ombrel::SessionGameData(const GameDataMessage& message)
{
    // The scripts may read the message's table: triggers see the lines before it with the values of
    // their time, so the text that came before the message goes to them first.
    ShowHeldText();
    m_scripts->OnGameData(message);
    m_gameData->Show(message);
}

void Ombrel::SendGameData(GameDataProtocol protocol, const std::string& data) { m_session->SendGameData(protocol, data); }

void Ombrel::GameDataInterestsChanged(const GameDataInterests& interests)
{
    m_session->SetGameDataInterests(interests);
}
