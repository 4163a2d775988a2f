#pragma once
// Every wire record in one include. See message.h for how to parse.

#include "models/app_user.h"
#include "models/conversation.h"
#include "models/json/json_node.h"
#include "models/json/json_text.h"
#include "models/message.h"
#include "models/message_parts.h"
#include "models/previews.h"
#include "models/record_parse_error.h"
#include "models/server_items.h"
