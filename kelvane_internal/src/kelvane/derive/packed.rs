//! The packed-layout guard: rejects `repr(packed)` and emits a check that fails to compile on a packed struct.

use proc_macro2::TokenStream;
use quote::quote;
use syn::punctuated::Punctuated;
use syn::{Error, Fields, Index, Member, Meta, Result, Token};

use super::context::ItemParts;

/// Fails on `packed` in a `repr` attribute; for a struct, returns the never-called check function.
pub(super) fn ensure_not_packed(
    item: &ItemParts<'_>,
    fields: Option<&Fields>,
) -> Result<TokenStream> {
    for attr in item.attributes {
        let Meta::List(list) = &attr.meta else {
            continue;
        };
        if !list.path.is_ident("repr") {
            continue;
        }
        let metas = list.parse_args_with(Punctuated::<Meta, Token![,]>::parse_terminated)?;
        if let Some(packed) = metas.iter().find(|meta| meta.path().is_ident("packed")) {
            let message = match (fields, packed) {
                (None, _) => "#[repr(packed)] attribute should be applied to a struct or union",
                (Some(_), Meta::NameValue(_)) => {
                    "#[repr(packed)] attribute should not be name-value pair"
                }
                (Some(_), Meta::Path(_) | Meta::List(_)) => {
                    "#[kelvane] attribute may not be used on #[repr(packed)] types"
                }
            };
            return Err(Error::new_spanned(packed, message));
        }
    }

    let Some(fields) = fields else {
        return Ok(TokenStream::new());
    };
    let accesses = fields.iter().enumerate().map(|(index, field)| {
        let member = match &field.ident {
            Some(ident) => Member::Named(ident.clone()),
            None => Member::Unnamed(Index::from(index)),
        };
        quote!(let _ = &this.#member;)
    });
    let ident = item.name;
    let (impl_generics, ty_generics, where_clause) = item.generics.split_for_impl();
    Ok(quote! {
        #[forbid(unaligned_references, safe_packed_borrows)]
        fn __assert_not_repr_packed #impl_generics (this: &#ident #ty_generics) #where_clause {
            #(#accesses)*
        }
    })
}
