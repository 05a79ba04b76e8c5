# Settings of the product whose values are ours to choose. Override any of them at configure
# time, for example -DPRODUCT_SERVER_BASE_URL=https://api.example.org. The defaults are
# placeholders (reserved example addresses); none of them is secret in this repository.
set(PRODUCT_SERVER_BASE_URL "https://api.example.com" CACHE STRING
  "Scheme and host of the maker's server; https (the program refuses any other scheme)")
set(PRODUCT_TIME_PAGE_URL "https://www.example.com/" CACHE STRING
  "An https page whose Date header gives the server requests their time")
set(PRODUCT_UPDATE_SIGNER_SHA256 "" CACHE STRING
  "SHA-256 thumbprint (64 hexadecimal digits) of the certificate that signs the program's updates; empty refuses every update")
set(PRODUCT_API_KEY "1f2581fe210759f3dae7becbba877256" CACHE STRING
  "32 lower-case hexadecimal digits mixed into the signature of every server request")
set(PRODUCT_API_SECRET "53dBsw5AcCgKMFZcgRF7kb2qOFxkFYgB" CACHE STRING
  "32 letters and digits: the key of the encrypted server payloads")
set(PRODUCT_WEB_SITE "https://www.example.com/" CACHE STRING
  "The maker's web site, opened from the about box")
set(PRODUCT_COMPANY_NAME "Example Studio" CACHE STRING
  "The maker's name, shown in the about box")
set(PRODUCT_CONTACT_NUMBER "10000000" CACHE STRING
  "The maker's instant-messenger contact number")
set(PRODUCT_SECOND_CONTACT_NUMBER "10000001" CACHE STRING
  "A second instant-messenger contact number, behind the about box's second contact button")
set(PRODUCT_CONTACT_PAGE_URL "https://www.example.com/contact" CACHE STRING
  "The maker's contact page, opened from the main menu; http or https")
set(PRODUCT_MESSENGER_SCHEME "im" CACHE STRING
  "URL scheme of the instant messenger that the about box's contact buttons open")
set(PRODUCT_DOWNLOAD_CAP_MB "64" CACHE STRING
  "The most an update download may be, in megabytes, announced or not")

# product_settings.h: the values as C string literals.
function(product_settings_header template output)
  foreach(setting SERVER_BASE_URL TIME_PAGE_URL UPDATE_SIGNER_SHA256 API_KEY API_SECRET WEB_SITE COMPANY_NAME CONTACT_NUMBER SECOND_CONTACT_NUMBER CONTACT_PAGE_URL MESSENGER_SCHEME)
    set(value "${PRODUCT_${setting}}")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(PRODUCT_${setting}_LITERAL "\"${value}\"")
  endforeach()
  if(NOT PRODUCT_DOWNLOAD_CAP_MB MATCHES "^[1-9][0-9]?[0-9]?[0-9]?$")
    message(FATAL_ERROR "PRODUCT_DOWNLOAD_CAP_MB must be a whole number from 1 to 9999")
  endif()
  configure_file(${template} ${output} @ONLY)
endfunction()
