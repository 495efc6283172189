//! The inherent impl block with `project`, `project_ref` and `project_replace`.

use proc_macro2::{Ident, Span, TokenStream};
use quote::{quote, quote_spanned};
use syn::Token;

use super::context::{Context, TypeKind};

/// The impl block of the projection methods that exist for the item, around the given bodies.
pub(super) fn make_proj_impl(
    cx: &Context<'_>,
    mut_body: &TokenStream,
    ref_body: &TokenStream,
    own_body: &TokenStream,
) -> TokenStream {
    let projection = &cx.projection;
    let vis = &projection.visibility;
    let lifetime = &projection.lifetime;
    let krate = &cx.krate;
    let orig_ident = cx.item.name;
    let mut_name = &projection.mut_name;
    let ref_name = &projection.ref_name;
    let own_name = &projection.own_name;
    let (impl_generics, ty_generics, where_clause) = cx.item.generics.split_for_impl();
    let (_, proj_ty_generics, _) = projection.generics.split_for_impl();
    let is_struct = cx.type_kind == TypeKind::Struct;

    let project = (is_struct || cx.has_project).then(|| {
        quote! {
            #[allow(dead_code)]
            #[inline]
            #vis fn project<#lifetime>(
                self: #krate::__private::Pin<&#lifetime mut Self>,
            ) -> #mut_name #proj_ty_generics {
                unsafe { #mut_body }
            }
        }
    });
    let project_ref = (is_struct || cx.has_project_ref).then(|| {
        quote! {
            #[allow(dead_code)]
            #[inline]
            #vis fn project_ref<#lifetime>(
                self: #krate::__private::Pin<&#lifetime Self>,
            ) -> #ref_name #proj_ty_generics {
                unsafe { #ref_body }
            }
        }
    });
    let project_replace = cx
        .project_replace
        .span()
        .filter(|_| is_struct || cx.project_replace.ident().is_some())
        .map(|span| {
            let krate_at_span = cx.krate_at(span);
            // The parameters resolve as the body that uses them does: the argument may
            // come from a macro's caller, whose names the body would not see.
            let names = Span::call_site().located_at(span);
            let self_token = Token![self](names);
            let replacement = Ident::new("__replacement", names);
            let signature = quote_spanned! { span =>
                fn project_replace(
                    #self_token: #krate_at_span::__private::Pin<&mut Self>,
                    #replacement: Self,
                ) ->
            };
            quote! {
                #[allow(dead_code)]
                #[inline]
                #vis #signature #own_name #ty_generics {
                    unsafe {
                        let __self_ptr: *mut Self = self.get_unchecked_mut();
                        let __guard = #krate::__private::UnsafeOverwriteGuard::new(
                            __self_ptr,
                            __replacement,
                        );
                        #own_body
                    }
                }
            }
        });

    quote! {
        impl #impl_generics #orig_ident #ty_generics #where_clause {
            #project
            #project_ref
            #project_replace
        }
    }
}
