// The SUDS library in one include: record model, byte helpers, field table,
// file library, initialiser and the shared message buffer.
#pragma once

#include "suds_bytes.h"
#include "suds_fields.h"
#include "suds_file.h"
#include "suds_init.h"
#include "suds_message.h"
#include "suds_types.h"
