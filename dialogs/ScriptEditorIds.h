/*
 * Fixes the window ids of the script editor's controls; they have gaps, so code cannot count
 * through them.
 */
#pragma once

// Controls of the script editor.
enum
{
    ID_SCRIPT_NAME = 10038,
    ID_SCRIPT_BODY = 10039,
    ID_SCRIPT_GROUP = 10040,
    ID_SCRIPT_TREE = 10044,
    ID_SCRIPT_ON = 10170,
    ID_SCRIPT_GROUP_ON = 10171,
    ID_SCRIPT_NEW = 10172,
    ID_SCRIPT_DELETE = 10173,
};
