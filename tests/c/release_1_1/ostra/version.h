/* The version of the ostra feature manager these headers belong to.
 * As release 1.1.0 installed it. Valid C and C++. */

#ifndef OSTRA_VERSION_H_
#define OSTRA_VERSION_H_

#define OSTRA_FEATURE_MANAGER_VERSION_MAJOR 1
#define OSTRA_FEATURE_MANAGER_VERSION_MINOR 1
#define OSTRA_FEATURE_MANAGER_VERSION_PATCH 0
/* MAJOR * 1000000 + MINOR * 1000 + PATCH, for comparisons in #if; an
 * unsigned long, the type ostra_version_number() returns, so that comparing
 * the two draws no sign-compare warning */
#define OSTRA_FEATURE_MANAGER_VERSION_NUMBER (1 * 1000000UL + 1 * 1000UL + 0UL)
/* "MAJOR.MINOR.PATCH" */
#define OSTRA_FEATURE_MANAGER_VERSION_STRING "1.1.0"

#endif /* OSTRA_VERSION_H_ */
